// The input is read once, whole, before either pass: a map put over it while
// the run goes on (saved under its name, as every map this program writes is)
// is not mixed into the run.
#include <gtest/gtest.h>

#include "mapgen/map_generator.h"
#include "run/memory_files.h"
#include "run/run.h"
#include "run/task_settings.h"
#include "test_files.h"

namespace rutmire::run {
namespace {

using rutmire::testing::readBytes;
using rutmire::testing::TempFolder;
using rutmire::testing::writeBytes;
using tasks::TaskKind;

constexpr const char* InputName = "in.dat";
constexpr const char* OutputName = "out.dat";

Bytes generatedMap(uint64_t seed)
{
    mapgen::MapGenOptions options;
    options.seed = seed;
    return mapgen::GenerateMap(options);
}

// Files in memory where another map takes the input's name as soon as the
// input has been opened, as a map saved over it then would.
class ReplacedAfterOpening : public MemoryFiles {
public:
    explicit ReplacedAfterOpening(Bytes replacement) : m_replacement(std::move(replacement)) {}

    std::unique_ptr<std::istream> openForReading(const std::filesystem::path& path) override
    {
        auto opened = MemoryFiles::openForReading(path);
        if (path.string() == InputName) {
            ++inputOpenings;
            put(InputName, m_replacement);
        }
        return opened;
    }

    int inputOpenings = 0;

private:
    Bytes m_replacement;
};

RunRequest requestFor(TaskKind task)
{
    RunRequest request;
    request.inputName = std::string(InputName);
    request.outputName = std::string(OutputName);
    request.title = "Read once";
    request.task = task;
    request.options = defaultTaskOptions(task);
    request.options.chance = 60;
    request.seed = 11;
    return request;
}

TEST(InputReadOnce, AMapPutOverTheInputDuringTheRunIsNotMixedIntoIt)
{
    const Bytes first = generatedMap(21);
    const Bytes second = generatedMap(22);
    RunCallbacks callbacks;
    callbacks.confirmReplace = [](const std::vector<std::string>&) { return true; };
    for (const TaskKind task : tasks::AllTaskKinds) {
        SCOPED_TRACE(std::string(tasks::taskName(task)));
        // The map the run writes from the first bytes alone, and from the second.
        auto mapFrom = [&](const Bytes& input) {
            MemoryFiles files;
            files.put(InputName, input);
            Workspace workspace;
            const RunResult result = ProcessRun(workspace, requestFor(task), callbacks, files);
            EXPECT_EQ(result.status, RunStatus::Done) << result.message;
            const Bytes* written = files.find(OutputName);
            return written ? *written : Bytes{};
        };
        const Bytes fromFirst = mapFrom(first);
        ASSERT_NE(fromFirst, mapFrom(second)) << "the two maps must give two outputs";

        ReplacedAfterOpening files(second);
        files.put(InputName, first);
        Workspace workspace;
        const RunResult result = ProcessRun(workspace, requestFor(task), callbacks, files);
        ASSERT_EQ(result.status, RunStatus::Done) << result.message;
        EXPECT_EQ(files.inputOpenings, 1);
        ASSERT_NE(files.find(OutputName), nullptr);
        EXPECT_TRUE(*files.find(OutputName) == fromFirst) << "the output is not the first map's";
    }
}

} // namespace
} // namespace rutmire::run
