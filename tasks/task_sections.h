// Which section types each task gathers facts from in the survey pass and
// which it may change in the rewrite pass, in one table. A task is handed
// only the sections listed here, and only whole: one shorter than its layout
// is neither surveyed nor rewritten (task.h). The run copies every other
// section as stored; a task with nothing to survey makes no survey pass.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>

#include "task_kind.h"
#include "mapfile/section_types.h"

namespace rutmire::tasks {

// A handful of section types, no type twice.
class SectionList {
public:
    static constexpr int Capacity = 8;

    constexpr SectionList() = default;
    constexpr SectionList(std::initializer_list<int32_t> types)
    {
        for (const int32_t type : types)
            m_types[static_cast<size_t>(m_count++)] = type;
    }

    constexpr bool holds(int32_t type) const { return std::find(begin(), end(), type) != end(); }
    constexpr bool empty() const { return m_count == 0; }
    constexpr int size() const { return m_count; }
    constexpr const int32_t* begin() const { return m_types.data(); }
    constexpr const int32_t* end() const { return m_types.data() + m_count; }

private:
    std::array<int32_t, Capacity> m_types{};
    int m_count = 0;
};

struct TaskSections {
    TaskKind task;
    SectionList survey;
    SectionList rewrite;
    // Of the rewritten types, those the task takes whatever their length:
    // Hazemaker writes the scenario section on every run, with or without
    // room for the wind byte.
    SectionList anyLength;
};

namespace detail {
namespace Type = mapfile::SectionType;
// task, surveyed, rewritten, rewritten at any length; rows in task list order
inline constexpr std::array<TaskSections, TaskKindCount> TaskSectionTable{{
    {TaskKind::Axlebreaker, {}, {Type::AttributeRecords}, {}},
    {TaskKind::Cragheaver,
     {Type::BaseLayer, Type::Layer3, Type::Layer5, Type::TreeLayer, Type::AttributeRecords, Type::ImageLists},
     {Type::BaseLayer, Type::Layer3, Type::Layer5, Type::TreeLayer, Type::AttributeRecords, Type::HexCodes},
     {}},
    {TaskKind::Daubster, {}, {Type::AttributeRecords}, {}},
    {TaskKind::Flintscar,
     {Type::BaseLayer, Type::Layer3, Type::Layer4, Type::Layer5, Type::AttributeRecords},
     {Type::TreeLayer, Type::AttributeRecords},
     {}},
    {TaskKind::Hazemaker, {}, {Type::SmokeLayer, Type::AttributeRecords, Type::Scenario}, {Type::Scenario}},
    {TaskKind::Morassifier, {Type::BaseLayer}, {Type::TreeLayer, Type::AttributeRecords}, {}},
    {TaskKind::Sylvanwright, {Type::BaseLayer, Type::AttributeRecords}, {Type::TreeLayer, Type::AttributeRecords}, {}},
}};
} // namespace detail

// Every row stands at its task's position; every type listed has a layout
// and is listed once; a type taken at any length is one the task rewrites.
static_assert([] {
    const auto wellFormed = [](const SectionList& list) {
        for (const int32_t* type = list.begin(); type != list.end(); ++type)
            if (mapfile::layoutBytes(*type) == 0 || std::count(list.begin(), list.end(), *type) != 1)
                return false;
        return true;
    };
    for (int k = 0; k < TaskKindCount; ++k) {
        const TaskSections& row = detail::TaskSectionTable[static_cast<size_t>(k)];
        if (row.task != AllTaskKinds[static_cast<size_t>(k)] || !wellFormed(row.survey) || !wellFormed(row.rewrite) ||
            !wellFormed(row.anyLength))
            return false;
        for (const int32_t type : row.anyLength)
            if (!row.rewrite.holds(type))
                return false;
    }
    return true;
}());

constexpr const TaskSections& taskSections(TaskKind kind)
{
    return detail::TaskSectionTable[static_cast<size_t>(taskPosition(kind))];
}
constexpr bool taskSurveysSection(TaskKind kind, int32_t sectionType)
{
    return taskSections(kind).survey.holds(sectionType);
}
constexpr bool taskRewritesSection(TaskKind kind, int32_t sectionType)
{
    return taskSections(kind).rewrite.holds(sectionType);
}

} // namespace rutmire::tasks
