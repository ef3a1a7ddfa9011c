// Which selection masks each task's operations consult, in one table, and from
// it how many masks a run must draw. The masks are drawn in order from one
// source, so a run may stop after the last mask its task can consult and the
// masks before it come out the same. A task that draws from the source after
// the masks needs all six drawn, so that its own draws start where they would.
#pragma once

#include <algorithm>
#include <array>

#include "task_kind.h"
#include "hexgrid/selection_mask.h"

namespace rutmire::tasks {

// The mask an operation consults: by the Grouping, or the same whatever it.
enum class MaskChoice { Primary, Secondary, Tertiary, Mask0, Mask1, Mask2 };

constexpr int maskNumber(MaskChoice choice, int grouping)
{
    switch (choice) {
    case MaskChoice::Primary: return hexgrid::PrimaryMaskNumber(grouping);
    case MaskChoice::Secondary: return hexgrid::SecondaryMaskNumber(grouping);
    case MaskChoice::Tertiary: return hexgrid::TertiaryMaskNumber(grouping);
    case MaskChoice::Mask0: return 0;
    case MaskChoice::Mask1: return 1;
    case MaskChoice::Mask2: return 2;
    }
    return hexgrid::MaskCount - 1;
}

// One operation: the check box that turns it on (none: it always runs) and
// the mask it consults.
struct MaskUse {
    bool TaskOptions::*when;
    MaskChoice mask;
};

struct TaskMasks {
    TaskKind task;
    // Draws from the random source after the masks (smoke levels, tree
    // images): every mask is drawn, whatever the operations consult.
    bool drawsAfterMasks;
    std::array<MaskUse, 2> uses;
    int useCount;
};

namespace detail {
// task, draws after the masks, operations; rows in task list order
inline constexpr std::array<TaskMasks, TaskKindCount> TaskMaskTable{{
    {TaskKind::Axlebreaker, false, {{{nullptr, MaskChoice::Primary}}}, 1},
    {TaskKind::Cragheaver, false, {}, 0},
    {TaskKind::Daubster,
     false,
     {{{&TaskOptions::mudAdd, MaskChoice::Primary}, {&TaskOptions::mudRemove, MaskChoice::Secondary}}},
     2},
    {TaskKind::Flintscar,
     false,
     {{{&TaskOptions::hazardous, MaskChoice::Mask0}, {&TaskOptions::impassable, MaskChoice::Mask1}}},
     2},
    {TaskKind::Hazemaker, true, {}, 0},
    {TaskKind::Morassifier, false, {{{nullptr, MaskChoice::Mask0}}}, 1},
    {TaskKind::Sylvanwright, true, {}, 0},
}};
} // namespace detail

static_assert([] {
    for (int k = 0; k < TaskKindCount; ++k)
        if (detail::TaskMaskTable[static_cast<size_t>(k)].task != AllTaskKinds[static_cast<size_t>(k)])
            return false;
    return true;
}());

// How many masks (0..6) a run of `kind` with `options` (Grouping in range)
// must draw: up to the highest mask its operations consult.
constexpr int masksToDraw(TaskKind kind, const TaskOptions& options)
{
    const TaskMasks& row = detail::TaskMaskTable[static_cast<size_t>(taskPosition(kind))];
    if (row.drawsAfterMasks)
        return hexgrid::MaskCount;
    int needed = 0;
    for (int u = 0; u < row.useCount; ++u) {
        const MaskUse& use = row.uses[static_cast<size_t>(u)];
        if (use.when == nullptr || options.*use.when)
            needed = std::max(needed, maskNumber(use.mask, options.grouping) + 1);
    }
    return needed;
}

} // namespace rutmire::tasks
