// The section table against the tasks themselves: a task changes no section
// outside its rewrite list, takes every section on its lists as its own, and
// surveys first exactly when it has sections to survey.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "mapfile/scenario.h"
#include "mapfile/section_types.h"
#include "task_fixture.h"
#include "tasks/task_sections.h"
#include "tools/mapgen/map_generator.h"

namespace rutmire::tasks {
namespace {

using testing::payloadOf;
using testing::TaskFixture;

// Every option of every task switched on and every hex selected, so that a
// task that took a section for one of its own would change it.
void switchEverythingOn(TaskFixture& f)
{
    for (int m = 0; m < hexgrid::MaskCount; ++m)
        f.selectAll(m);
    TaskOptions& o = f.options;
    o.chance = 100;
    o.density = 50;
    o.wind = 2;
    o.prefer = static_cast<int>(TreePreference::Coniferous);
    o.mudroadMud = o.mudroadTrail = o.mudroadRough = true;
    o.mountWater = true;
    o.mudAdd = o.mudRemove = true;
    o.hazardous = o.impassable = true;
    o.smokeAdd = o.smokeExtra = o.smokeRemove = true;
    o.treeAdd = o.treeRemove = o.treeDensity = true;
}

// The section types tried outside a task's list: everything around the
// types the game uses, and a few far from them.
std::vector<int32_t> typesToTry()
{
    std::vector<int32_t> types;
    for (int32_t type = -2; type <= 64; ++type)
        types.push_back(type);
    for (const int32_t type : {100, 255, 256, 1000, INT32_MAX, INT32_MIN})
        types.push_back(type);
    return types;
}

// A generated map surveyed as the run surveys it, then every section type off
// the task's rewrite list handed over with bytes the task could well work on
// (attribute records as large as the largest layout): each comes back
// untouched, byte for byte. The map's own sections on the list then do change
// something, so the task was ready to.
TEST(TaskSections, NoTaskChangesASectionOutsideItsRewriteList)
{
    mapgen::MapGenOptions mapOptions;
    mapOptions.seed = 1941;
    const mapgen::GeneratedMap map = mapgen::GenerateMapSections(mapOptions);
    std::vector<uint8_t> foreign = map.find(mapfile::SectionType::AttributeRecords)->payload;
    ASSERT_GE(foreign.size(), static_cast<size_t>(mapfile::AttributeLayerBytes));
    foreign[mapfile::WindDirectionOffset] = 0xEE; // no wind direction

    for (const TaskKind kind : AllTaskKinds) {
        SCOPED_TRACE(std::string(taskName(kind)));
        const TaskSections& sections = taskSections(kind);
        TaskFixture f;
        switchEverythingOn(f);
        const std::unique_ptr<TerrainTask> task = makeTask(kind);
        TaskContext ctx = f.context();
        startRun(*task, ctx);
        for (const mapgen::GeneratedSection& section : map.sections) {
            if (!sections.survey.holds(section.sectionType))
                continue;
            std::vector<uint8_t> bytes = section.payload;
            ASSERT_TRUE(task->survey(ctx, section.sectionType, payloadOf(bytes))) << "type " << section.sectionType;
        }
        task->decide(ctx);

        int tried = 0;
        for (const int32_t type : typesToTry()) {
            if (sections.rewrite.holds(type))
                continue;
            ++tried;
            std::vector<uint8_t> bytes = foreign;
            Payload payload = payloadOf(bytes);
            EXPECT_EQ(task->rewrite(ctx, type, payload), SectionOutcome::Untouched) << "type " << type;
            EXPECT_TRUE(bytes == foreign) << "type " << type << " was written";
        }
        EXPECT_EQ(tried, static_cast<int>(typesToTry().size()) - sections.rewrite.size());

        int changed = 0;
        for (const mapgen::GeneratedSection& section : map.sections) {
            if (!sections.rewrite.holds(section.sectionType))
                continue;
            std::vector<uint8_t> bytes = section.payload;
            Payload payload = payloadOf(bytes);
            changed += task->rewrite(ctx, section.sectionType, payload) == SectionOutcome::Changed;
        }
        EXPECT_GT(changed, 0) << "the task changed none of its own sections";
    }
}

// A payload too short for its layout is still the task's: passed through as
// too short (or, for the scenario, written without its wind byte), never
// ignored as another task's. In the survey it is not surveyed.
TEST(TaskSections, EveryListedSectionIsTakenByItsTask)
{
    for (const TaskKind kind : AllTaskKinds) {
        SCOPED_TRACE(std::string(taskName(kind)));
        const TaskSections& sections = taskSections(kind);
        TaskFixture f;
        switchEverythingOn(f);
        const std::unique_ptr<TerrainTask> task = makeTask(kind);
        TaskContext ctx = f.context();
        startRun(*task, ctx);
        for (const int32_t type : sections.survey) {
            std::vector<uint8_t> bytes(static_cast<size_t>(mapfile::layoutBytes(type) - 1), 0);
            EXPECT_FALSE(task->survey(ctx, type, payloadOf(bytes))) << "type " << type;
        }
        task->decide(ctx);
        for (const int32_t type : sections.rewrite) {
            std::vector<uint8_t> bytes(static_cast<size_t>(mapfile::layoutBytes(type) - 1), 0);
            const std::vector<uint8_t> before = bytes;
            Payload payload = payloadOf(bytes);
            const SectionOutcome outcome = task->rewrite(ctx, type, payload);
            EXPECT_NE(outcome, SectionOutcome::Untouched) << "type " << type;
            EXPECT_TRUE(bytes == before) << "type " << type << ": a short payload was written into";
        }
    }
}

TEST(TaskSections, OnlyTheTasksWithSectionsToSurveySurveyFirst)
{
    for (const TaskKind kind : AllTaskKinds) {
        SCOPED_TRACE(std::string(taskName(kind)));
        const bool expected = kind == TaskKind::Cragheaver || kind == TaskKind::Flintscar ||
                              kind == TaskKind::Morassifier || kind == TaskKind::Sylvanwright;
        EXPECT_EQ(taskSurveysFirst(kind), expected);
        EXPECT_EQ(taskSections(kind).survey.empty(), !expected);
        EXPECT_FALSE(taskSections(kind).rewrite.empty()) << "every task changes something";
    }
}

} // namespace
} // namespace rutmire::tasks
