// Faults injected behind the run's file access at every point where a real
// disk or device can fail: a read that fails after N bytes of the input (read
// once, whole, for both passes), a write that fails after N bytes of the map or of its title
// file, a create and a rename that fail. Whatever fails, the run says so and
// names the file, the input stays as it was, an existing output and its title
// file stay as they were, and no partial or temporary file is left.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "faulty_files.h"
#include "test_files.h"
#include "mapfile/title_file.h"
#include "mapgen/map_generator.h"
#include "run/run.h"
#include "run/task_options.h"

namespace rutmire::run {
namespace {

using rutmire::testing::FaultyFiles;
using rutmire::testing::readBytes;
using rutmire::testing::TempFolder;
using rutmire::testing::writeBytes;
using tasks::TaskKind;
using Bytes = std::vector<uint8_t>;

// Where each section of a map file starts, as the container reads it.
struct SectionPlace {
    int32_t sectionType;
    int64_t offset; // of its header
    int32_t storedLength;
    bool packed;
};

std::vector<SectionPlace> sectionPlaces(const Bytes& map)
{
    std::istringstream in(std::string(map.begin(), map.end()));
    mapfile::MapReader reader(in);
    mapfile::SectionBuffers buffers;
    reader.readFileHeader(buffers.raw());
    std::vector<SectionPlace> places;
    while (mapfile::MoreSections(reader)) {
        const mapfile::SectionHeader header = reader.readSectionHeader();
        mapfile::ReadSectionPayload(reader, header, buffers);
        places.push_back({header.sectionType, reader.sectionOffset(), header.storedLength, header.isPacked()});
    }
    return places;
}

int64_t payloadStart(const SectionPlace& place) { return place.offset + mapfile::SectionHeaderSize; }

// A point of failure: its name and the byte after which it strikes.
struct FailurePoint {
    std::string where;
    long afterBytes;
};

// Inside the file header, inside the first and the last section header,
// inside the first payload and inside a packed one, and at the last byte.
std::vector<FailurePoint> failurePoints(const Bytes& file, const std::vector<SectionPlace>& places,
                                        const SectionPlace& changed)
{
    const auto packed = std::find_if(places.begin(), places.end(), [](const SectionPlace& p) { return p.packed; });
    std::vector<FailurePoint> points{
        {"at the first byte", 0},
        {"inside the file header", 7},
        {"inside the first section header", mapfile::FileHeaderSize + 5},
        {"inside the first payload", static_cast<long>(payloadStart(places.front()) + places.front().storedLength / 2)},
        {"inside the payload of section type " + std::to_string(changed.sectionType),
         static_cast<long>(payloadStart(changed) + changed.storedLength / 3)},
        {"inside the last section header", static_cast<long>(places.back().offset + 3)},
        {"at the last byte", static_cast<long>(file.size()) - 1},
    };
    if (packed != places.end())
        points.push_back({"inside a packed payload", static_cast<long>(payloadStart(*packed) + 10)});
    return points;
}

struct FaultFixture : ::testing::Test {
    FaultFixture() : workspace(std::make_unique<Workspace>())
    {
        input = folder.file("in.dat");
        output = folder.file("out.dat");
        outputTitle = folder.file("out.cmt");
        mapgen::MapGenOptions options;
        options.seed = 77;
        options.climate = mapgen::Climate::Summer;
        map = mapgen::GenerateMap(options);
        writeBytes(input, map);
        inputPlaces = sectionPlaces(map);
    }

    RunRequest request(TaskKind task) const
    {
        RunRequest r;
        r.inputName = input;
        r.outputName = output;
        r.title = "Fault map";
        r.task = task;
        r.options = defaultTaskOptions(task);
        r.options.chance = 40;
        r.seed = 3;
        return r;
    }

    RunResult run(TaskKind task, FaultyFiles& files)
    {
        RunCallbacks callbacks;
        callbacks.confirmReplace = [](const std::vector<std::string>&) { return true; };
        return ProcessRun(*workspace, request(task), callbacks, files);
    }

    // The map a run without faults writes, and the first section it changes.
    Bytes cleanOutput(TaskKind task, int32_t* changedType)
    {
        FaultyFiles files;
        const RunResult result = run(task, files);
        EXPECT_EQ(result.status, RunStatus::Done) << result.message;
        const auto changed = std::find_if(result.sections.begin(), result.sections.end(),
                                          [](const SectionReport& s) { return s.changed; });
        EXPECT_NE(changed, result.sections.end()) << "the task changes no section of the map";
        if (changed != result.sections.end())
            *changedType = changed->sectionType;
        Bytes bytes = readBytes(output);
        std::filesystem::remove(output);
        std::filesystem::remove(outputTitle);
        return bytes;
    }

    void putOldOutput()
    {
        writeBytes(output, oldMap);
        writeBytes(outputTitle, oldTitle);
    }

    // The run failed, said why and which file, and nothing was lost.
    void expectFailedAndNothingLost(const RunResult& result, const std::string& cause, const std::string& file,
                                    bool hadOutput, const std::vector<std::string>& listingBefore)
    {
        EXPECT_EQ(result.status, RunStatus::Failed);
        EXPECT_NE(result.message.find(cause + " \"" + file + "\""), std::string::npos) << result.message;
        EXPECT_EQ(readBytes(input), map) << "the input was written";
        if (hadOutput) {
            EXPECT_EQ(readBytes(output), oldMap);
            EXPECT_EQ(readBytes(outputTitle), oldTitle);
        }
        EXPECT_EQ(folder.listing(), listingBefore) << "a partial or temporary file was left";
    }

    TempFolder folder;
    std::unique_ptr<Workspace> workspace;
    std::string input;
    std::string output;
    std::string outputTitle;
    Bytes map;
    std::vector<SectionPlace> inputPlaces;
    const Bytes oldMap{'o', 'l', 'd', ' ', 'm', 'a', 'p'};
    const Bytes oldTitle = Bytes(mapfile::TitleFileSize, 'T');
};

// Daubster rewrites the map alone; Cragheaver surveys it first. Both read
// the input once, before either pass.
constexpr TaskKind FaultTasks[] = {TaskKind::Daubster, TaskKind::Cragheaver};

TEST_F(FaultFixture, AReadThatFailsAfterNBytesFailsTheRunWhicheverPassesItMakes)
{
    const SectionPlace& attributes =
        *std::find_if(inputPlaces.begin(), inputPlaces.end(), [](const SectionPlace& p) { return p.sectionType == 8; });
    for (const TaskKind task : FaultTasks) {
        for (const FailurePoint& point : failurePoints(map, inputPlaces, attributes)) {
            for (const bool hadOutput : {false, true}) {
                SCOPED_TRACE(std::string(tasks::taskName(task)) + ", " + point.where + " (" +
                             std::to_string(point.afterBytes) + ")" + (hadOutput ? ", over an old output" : ""));
                if (hadOutput)
                    putOldOutput();
                const std::vector<std::string> before = folder.listing();
                FaultyFiles files;
                files.failReadAfter = point.afterBytes;
                const RunResult result = run(task, files);
                expectFailedAndNothingLost(result, "Cannot read the input map", input, hadOutput, before);
                EXPECT_EQ(files.readsOpened, 1) << "the input was opened again";
                std::filesystem::remove(output);
                std::filesystem::remove(outputTitle);
            }
        }
    }
}

TEST_F(FaultFixture, AWriteThatFailsAfterNBytesFailsTheRunAndTheWholeMapLandsOtherwise)
{
    for (const TaskKind task : FaultTasks) {
        int32_t changedType = 0;
        const Bytes clean = cleanOutput(task, &changedType);
        const std::vector<SectionPlace> outputPlaces = sectionPlaces(clean);
        const SectionPlace& changed =
            *std::find_if(outputPlaces.begin(), outputPlaces.end(),
                          [&](const SectionPlace& p) { return p.sectionType == changedType; });
        for (const FailurePoint& point : failurePoints(clean, outputPlaces, changed)) {
            for (const bool hadOutput : {false, true}) {
                SCOPED_TRACE(std::string(tasks::taskName(task)) + ", writing the map, " + point.where + " (" +
                             std::to_string(point.afterBytes) + ")" + (hadOutput ? ", over an old output" : ""));
                if (hadOutput)
                    putOldOutput();
                const std::vector<std::string> before = folder.listing();
                FaultyFiles files;
                files.failWriteAfter = point.afterBytes;
                const RunResult result = run(task, files);
                expectFailedAndNothingLost(result, "Cannot write the output map", output, hadOutput, before);
                // The system's own words for the cause.
                EXPECT_NE(result.message.find("\": No space left on device"), std::string::npos) << result.message;
                std::filesystem::remove(output);
                std::filesystem::remove(outputTitle);
            }
        }

        // With room for exactly the whole map nothing fails: the points above
        // fall inside the map, not after it.
        SCOPED_TRACE(std::string(tasks::taskName(task)) + ", room for the whole map");
        FaultyFiles files;
        files.failWriteAfter = static_cast<long>(clean.size());
        EXPECT_EQ(run(task, files).status, RunStatus::Done);
        EXPECT_EQ(readBytes(output), clean);
        std::filesystem::remove(output);
        std::filesystem::remove(outputTitle);
    }
}

TEST_F(FaultFixture, AMapThatCannotBeCreatedOrRenamedFailsTheRun)
{
    struct Case {
        std::string what;
        std::function<void(FaultyFiles&)> inject;
        std::string cause;
        bool namesTheInput = false; // rather than the output
    };
    const Case cases[] = {
        {"the map cannot be created", [](FaultyFiles& f) { f.failCreate = true; }, "Cannot create the output map"},
        {"the map cannot be renamed into place", [](FaultyFiles& f) { f.failRename = true; },
         "Cannot replace the output map"},
        {"neither the map nor its title can be renamed",
         [](FaultyFiles& f) { f.failRename = f.failTitleRename = true; }, "Cannot replace the output map"},
        {"no memory is left for the map", [](FaultyFiles& f) { f.noMemoryToCreate = true; },
         "There is not enough memory for the run on", true},
    };
    for (const TaskKind task : FaultTasks) {
        for (const Case& c : cases) {
            for (const bool hadOutput : {false, true}) {
                SCOPED_TRACE(std::string(tasks::taskName(task)) + ", " + c.what +
                             (hadOutput ? ", over an old output" : ""));
                if (hadOutput)
                    putOldOutput();
                const std::vector<std::string> before = folder.listing();
                FaultyFiles files;
                c.inject(files);
                expectFailedAndNothingLost(run(task, files), c.cause, c.namesTheInput ? input : output, hadOutput,
                                           before);
                std::filesystem::remove(output);
                std::filesystem::remove(outputTitle);
            }
        }
    }
}

// A title file that cannot be written does not hold back the map: the run
// completes with a note naming the title file, and an old title file stays
// whole rather than half written.
TEST_F(FaultFixture, ATitleFileThatCannotBeWrittenIsNotedAndLeavesNoPartialFile)
{
    struct Case {
        std::string what;
        std::function<void(FaultyFiles&)> inject;
    };
    const Case cases[] = {
        {"the title file cannot be created", [](FaultyFiles& f) { f.failTitleCreate = true; }},
        {"writing the title fails at its first byte", [](FaultyFiles& f) { f.failTitleWriteAfter = 0; }},
        {"writing the title fails halfway", [](FaultyFiles& f) { f.failTitleWriteAfter = 100; }},
        {"writing the title fails at its last byte", [](FaultyFiles& f) { f.failTitleWriteAfter = 199; }},
        {"the title file cannot be renamed into place", [](FaultyFiles& f) { f.failTitleRename = true; }},
    };
    int32_t changedType = 0;
    const Bytes clean = cleanOutput(TaskKind::Daubster, &changedType);
    for (const Case& c : cases) {
        for (const bool hadOutput : {false, true}) {
            SCOPED_TRACE(c.what + (hadOutput ? ", over an old output" : ""));
            if (hadOutput)
                putOldOutput();
            FaultyFiles files;
            c.inject(files);
            const RunResult result = run(TaskKind::Daubster, files);
            EXPECT_EQ(result.status, RunStatus::Done) << result.message;
            EXPECT_FALSE(result.titleWritten);
            ASSERT_EQ(result.notes.size(), 1u);
            EXPECT_NE(result.notes[0].find("\"" + outputTitle + "\""), std::string::npos) << result.notes[0];
            EXPECT_EQ(readBytes(input), map);
            EXPECT_EQ(readBytes(output), clean);
            if (hadOutput) {
                EXPECT_EQ(readBytes(outputTitle), oldTitle);
                EXPECT_EQ(folder.listing(), (std::vector<std::string>{"in.dat", "out.cmt", "out.dat"}));
            } else {
                EXPECT_EQ(folder.listing(), (std::vector<std::string>{"in.dat", "out.dat"}));
            }
            std::filesystem::remove(output);
            std::filesystem::remove(outputTitle);
        }
    }
}

} // namespace
} // namespace rutmire::run
