// What the run command's summary and picture are made of: both maps as the
// run read and wrote them, section by section. They must be what reading the
// two files back gives, for every task, so that the summary says what the
// files hold.
#include <gtest/gtest.h>

#include "changes/map_comparison.h"
#include "changes/map_layers.h"
#include "cli/run_report.h"
#include "cli_runner.h"
#include "mapgen/map_generator.h"
#include "run/run.h"
#include "run/task_options.h"

namespace rutmire::cli {
namespace {

using testing::CliRunner;

struct RunLayersTest : CliRunner {
    void expectSameLayers(const changes::MapLayers& seen, const changes::MapLayers& read)
    {
        for (const int32_t type : changes::PerHexSectionTypes) {
            SCOPED_TRACE("section type " + std::to_string(type));
            EXPECT_EQ(seen.hasSection(type), read.hasSection(type));
            EXPECT_TRUE(std::ranges::equal(seen.layer(type), read.layer(type)));
        }
    }
};

TEST_F(RunLayersTest, TheRunsOwnViewOfBothMapsIsWhatTheFilesHold)
{
    // The sample map, and a map whose second attribute section and trailing
    // bytes the view must leave out as a reader does.
    mapgen::MapGenOptions options;
    options.climate = mapgen::Climate::Desert;
    options.trailingBytes = 7;
    const mapgen::GeneratedMap generated = mapgen::GenerateMapSections(options);
    mapgen::MapBuilder builder;
    for (const mapgen::GeneratedSection& section : generated.sections)
        builder.addSection(section.sectionType, section.payload, section.packingFlag);
    builder.addSection(8, mapgen::blankAttributeLayer(), 1);
    builder.writeTo(file("twice.dat"));
    for (const std::string& input : {testing::sampleMap(), file("twice.dat")}) {
        for (const tasks::TaskKind kind : tasks::AllTaskKinds) {
            SCOPED_TRACE(input + ", " + std::string(tasks::taskName(kind)));
            run::RunRequest request;
            request.inputName = input;
            request.outputName = file("out.dat");
            request.task = kind;
            request.options = run::defaultTaskOptions(kind);
            request.options.chance = 60;
            request.seed = 11;
            // As for a picture, every per-hex section of both maps; for the
            // summary alone, those that can differ and those that tell woods.
            RunLayers whole(kind, RunLayers::Keep::ForPicture);
            RunLayers summary(kind, RunLayers::Keep::ForSummary);
            for (RunLayers* layers : {&whole, &summary}) {
                run::RunCallbacks callbacks;
                callbacks.confirmReplace = [](const std::vector<std::string>&) { return true; };
                callbacks.sections = layers;
                run::Workspace workspace;
                ASSERT_EQ(run::ProcessRun(workspace, request, callbacks).status, run::RunStatus::Done);
            }

            const changes::MapLayers before = changes::ReadMapLayers(request.inputName.path());
            const changes::MapLayers after = changes::ReadMapLayers(request.outputName.path());
            expectSameLayers(whole.maps.readMap(), before);
            expectSameLayers(whole.maps.writtenMap(), after);
            const changes::MapComparison fromFiles = changes::compareMaps(before, after);
            for (RunLayers* layers : {&summary, &whole}) {
                const ComparedRun compared = compareRun(request, std::move(*layers));
                EXPECT_EQ(compared.comparison.changeCounts, fromFiles.changeCounts);
                EXPECT_EQ(compared.comparison.changes, fromFiles.changes);
                EXPECT_EQ(compared.comparison.markedCounts, fromFiles.markedCounts);
                EXPECT_EQ(compared.comparison.changedHexes, fromFiles.changedHexes);
            }
        }
    }
}

} // namespace
} // namespace rutmire::cli
