// The table of masks against the tasks themselves: a task given only the
// masks the table says it consults, and ones everywhere else, writes the same
// bytes as with every mask drawn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "task_fixture.h"
#include "tasks/task_masks.h"
#include "tasks/task_sections.h"
#include "tools/mapgen/map_generator.h"

namespace rutmire::tasks {
namespace {

using testing::payloadOf;
using testing::TaskFixture;

// Pins the mask counts for chosen boxes and groupings. Daubster shows both influences: with
// mudRemove alone, grouping 2 needs 3 masks and grouping 3 needs 4, while with no box checked it
// needs none.
TEST(TaskMasks, HowManyMasksEachTaskDraws)
{
    struct Case {
        TaskKind task;
        int grouping;
        // Pointers to members let a row name its boxes as data; options.*box then reaches that box
        // in a given TaskOptions.
        std::vector<bool TaskOptions::*> checked; // every other check box cleared
        // Counts from mask 0 upward, so 2 means masks 0 and 1. The test further down treats masks
        // from this number on as not drawn.
        int drawn;
    } cases[] = {
        {TaskKind::Axlebreaker, 1, {}, 1},
        {TaskKind::Axlebreaker, 2, {}, 4},
        {TaskKind::Axlebreaker, 4, {}, 6},
        {TaskKind::Cragheaver, 4, {}, 0},
        {TaskKind::Daubster, 1, {}, 0},
        {TaskKind::Daubster, 1, {&TaskOptions::mudAdd, &TaskOptions::mudRemove}, 2},
        {TaskKind::Daubster, 2, {&TaskOptions::mudAdd}, 4},
        {TaskKind::Daubster, 2, {&TaskOptions::mudRemove}, 3},
        {TaskKind::Daubster, 3, {&TaskOptions::mudRemove}, 4},
        {TaskKind::Flintscar, 4, {}, 0},
        {TaskKind::Flintscar, 4, {&TaskOptions::hazardous}, 1},
        {TaskKind::Flintscar, 2, {&TaskOptions::impassable}, 2},
        {TaskKind::Hazemaker, 1, {}, 6},
        {TaskKind::Morassifier, 4, {}, 1},
        {TaskKind::Sylvanwright, 1, {}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << taskName(c.task) << ", Grouping " << c.grouping);
        TaskOptions options;
        options.grouping = c.grouping;
        for (bool TaskOptions::*box : {&TaskOptions::mudAdd, &TaskOptions::mudRemove, &TaskOptions::hazardous,
                                       &TaskOptions::impassable, &TaskOptions::smokeAdd, &TaskOptions::treeAdd})
            options.*box = false;
        // Must follow the clearing loop, which would otherwise wipe the boxes the row asks for.
        for (bool TaskOptions::*box : c.checked)
            options.*box = true;
        EXPECT_EQ(masksToDraw(c.task, options), c.drawn);
    }
}

// The task's own check boxes that choose its masks, tried in every
// combination.
std::vector<bool TaskOptions::*> boxesOf(TaskKind kind)
{
    switch (kind) {
    case TaskKind::Daubster: return {&TaskOptions::mudAdd, &TaskOptions::mudRemove};
    case TaskKind::Flintscar: return {&TaskOptions::hazardous, &TaskOptions::impassable};
    case TaskKind::Hazemaker: return {&TaskOptions::smokeAdd, &TaskOptions::smokeExtra, &TaskOptions::smokeRemove};
    case TaskKind::Sylvanwright:
        return {&TaskOptions::treeAdd, &TaskOptions::treeRemove, &TaskOptions::hazardous, &TaskOptions::impassable,
                &TaskOptions::treeDensity};
    default: return {};
    }
}

// The task run over the map's sections as the run hands them over; the
// rewritten payloads in map order.
std::vector<std::vector<uint8_t>> runTask(TaskKind kind, TaskFixture& f, const mapgen::GeneratedMap& map)
{
    const TaskSections& sections = taskSections(kind);
    const std::unique_ptr<TerrainTask> task = makeTask(kind);
    TaskContext ctx = f.context();
    startRun(*task, ctx);
    for (const mapgen::GeneratedSection& section : map.sections) {
        if (sections.survey.holds(section.sectionType)) {
            std::vector<uint8_t> bytes = section.payload;
            task->survey(ctx, section.sectionType, payloadOf(bytes));
        }
    }
    task->decide(ctx);
    std::vector<std::vector<uint8_t>> written;
    for (const mapgen::GeneratedSection& section : map.sections) {
        std::vector<uint8_t> bytes = section.payload;
        if (sections.rewrite.holds(section.sectionType)) {
            Payload payload = payloadOf(bytes);
            task->rewrite(ctx, section.sectionType, payload);
        }
        // Sections the task does not rewrite are added unchanged, so position s here matches
        // map.sections[s] when the caller compares them.
        written.push_back(std::move(bytes));
    }
    return written;
}

// Runs the task twice from the same seed, once with all masks drawn and once with only those
// masksToDraw asks for. If the count were too low, the task would meet a mask full of ones where
// the other run has a drawn one, and the bytes could differ.
TEST(TaskMasks, ATaskGivenOnlyTheMasksItDrawsWritesWhatAllSixGive)
{
    mapgen::MapGenOptions mapOptions;
    mapOptions.seed = 1941;
    const mapgen::GeneratedMap map = mapgen::GenerateMapSections(mapOptions);
    constexpr uint64_t Seed = 77;

    for (const TaskKind kind : AllTaskKinds) {
        const std::vector<bool TaskOptions::*> boxes = boxesOf(kind);
        int changedRuns = 0;
        for (int grouping = 1; grouping <= 4; ++grouping) {
            for (unsigned combination = 0; combination < (1u << boxes.size()); ++combination) {
                SCOPED_TRACE(::testing::Message()
                             << taskName(kind) << ", Grouping " << grouping << ", boxes " << combination);
                TaskOptions options;
                options.chance = 40;
                options.grouping = grouping;
                options.density = 50;
                options.strict = true;
                // With a preference set, Sylvanwright has trees to retype even in the combination
                // where all its boxes are clear.
                options.prefer = static_cast<int>(TreePreference::Coniferous);
                for (size_t b = 0; b < boxes.size(); ++b)
                    options.*boxes[b] = (combination >> b & 1u) != 0;
                // Asked only once the boxes and grouping are in place, because the count depends
                // on both.
                const int drawn = masksToDraw(kind, options);

                TaskFixture all;
                all.options = options;
                all.random.reseed(Seed);
                hexgrid::BuildMaskSet(*all.masks, options.chance, options.strict, all.random);

                TaskFixture some;
                some.options = options;
                some.random.reseed(Seed);
                hexgrid::BuildMaskSet(*some.masks, options.chance, options.strict, some.random, {}, drawn);
                for (int m = drawn; m < hexgrid::MaskCount; ++m)
                    some.selectAll(m);

                const auto expected = runTask(kind, all, map);
                // Compared inside EXPECT_TRUE, so a failure prints the mask count and not the
                // payload bytes.
                EXPECT_TRUE(runTask(kind, some, map) == expected) << drawn << " masks drawn";
                for (size_t s = 0; s < expected.size(); ++s) {
                    if (expected[s] != map.sections[s].payload) {
                        // The break keeps this to one count per run, however many sections
                        // changed.
                        ++changedRuns;
                        break;
                    }
                }
            }
        }
        // Each task changed the map in some of these runs, so the comparison
        // saw masks at work.
        if (kind != TaskKind::Cragheaver) {
            EXPECT_GT(changedRuns, 0) << taskName(kind);
        }
    }
}

} // namespace
} // namespace rutmire::tasks
