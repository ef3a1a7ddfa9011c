// What every summary and picture of a run is made of: both maps as the run
// read and wrote them, section by section. They must be what reading the two
// files back gives, for every task, so that what a run says it changed is
// what the files hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "changes/map_comparison.h"
#include "changes/map_layers.h"
#include "mapgen/map_generator.h"
#include "run/run.h"
#include "run/run_changes.h"
#include "run/task_options.h"
#include "support/temp_folder.h"

namespace rutmire::run {
namespace {

void expectSameLayers(const changes::MapLayers& seen, const changes::MapLayers& read)
{
    for (const int32_t type : changes::PerHexSectionTypes) {
        SCOPED_TRACE("section type " + std::to_string(type));
        EXPECT_EQ(seen.hasSection(type), read.hasSection(type));
        EXPECT_TRUE(std::ranges::equal(seen.layer(type), read.layer(type)));
    }
}

TEST(RunChanges, TheRunsOwnViewOfBothMapsIsWhatTheFilesHold)
{
    // The sample map, and a map whose second attribute section and trailing
    // bytes the view must leave out as a reader does.
    rutmire::testing::TempFolder folder("rutmire-run-changes");
    const std::string sample = folder.file("sample.dat");
    mapgen::writeFileSafely(sample, mapgen::GenerateMap(mapgen::SampleMapOptions()));
    mapgen::MapGenOptions options;
    options.climate = mapgen::Climate::Desert;
    options.trailingBytes = 7;
    const mapgen::GeneratedMap generated = mapgen::GenerateMapSections(options);
    mapgen::MapBuilder builder;
    for (const mapgen::GeneratedSection& section : generated.sections)
        builder.addSection(section.sectionType, section.payload, section.packingFlag);
    builder.addSection(8, mapgen::blankAttributeLayer(), 1);
    builder.writeTo(folder.file("twice.dat"));
    for (const std::string& input : {sample, folder.file("twice.dat")}) {
        for (const tasks::TaskKind kind : tasks::AllTaskKinds) {
            SCOPED_TRACE(input + ", " + std::string(tasks::taskName(kind)));
            RunRequest request;
            request.inputName = input;
            request.outputName = folder.file("out.dat");
            request.task = kind;
            request.options = defaultTaskOptions(kind);
            request.options.chance = 60;
            request.seed = 11;
            // As for a picture, every per-hex section of both maps; for the
            // summary alone, those that can differ and those that tell woods.
            RunChanges whole(kind, RunChanges::Keep::ForPicture);
            RunChanges summary(kind, RunChanges::Keep::ForSummary);
            for (RunChanges* changes : {&whole, &summary}) {
                RunCallbacks callbacks;
                callbacks.confirmReplace = [](const std::vector<std::string>&) { return true; };
                callbacks.sections = changes;
                Workspace workspace;
                ASSERT_EQ(ProcessRun(workspace, request, callbacks).status, RunStatus::Done);
            }

            const changes::MapLayers before = changes::ReadMapLayers(request.inputName.path());
            const changes::MapLayers after = changes::ReadMapLayers(request.outputName.path());
            expectSameLayers(whole.maps().readMap(), before);
            expectSameLayers(whole.maps().writtenMap(), after);
            const changes::MapComparison fromFiles = changes::compareMaps(before, after);
            const changes::ChangeSummary summaryFromFiles =
                changes::summarize(fromFiles, chanceOfRun(request.task, request.options));
            for (RunChanges* changes : {&summary, &whole}) {
                EXPECT_EQ(changes->summary(request).lines(), summaryFromFiles.lines());
                const changes::ComparedRun compared = changes->compare(request);
                EXPECT_EQ(compared.comparison.changeCounts, fromFiles.changeCounts);
                EXPECT_EQ(compared.comparison.changes, fromFiles.changes);
                EXPECT_EQ(compared.comparison.markedCounts, fromFiles.markedCounts);
                EXPECT_EQ(compared.comparison.changedHexes, fromFiles.changedHexes);
                EXPECT_EQ(compared.summary.lines(), summaryFromFiles.lines());
                // What a picture is drawn on: the map as written.
                if (changes == &whole)
                    expectSameLayers(compared.after, after);
                // Compared, the maps are handed over: the next run starts
                // from nothing.
                EXPECT_FALSE(changes->maps().writtenMap().hasSection(8));
            }
        }
    }
}

} // namespace
} // namespace rutmire::run
