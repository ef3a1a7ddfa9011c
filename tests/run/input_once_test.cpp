// The input is read once, whole, before either pass: a map put over it while
// the run goes on (saved under its name, as every map this program writes is)
// is not mixed into the run, and a request made for other bytes than those
// read writes nothing and asks nothing.
#include <gtest/gtest.h>

#include <span>

#include "test_files.h"
#include "mapgen/map_generator.h"
#include "run/input_digest.h"
#include "run/memory_files.h"
#include "run/run.h"
#include "run/task_options.h"

namespace rutmire::run {
namespace {

using rutmire::testing::readBytes;
using rutmire::testing::TempFolder;
using rutmire::testing::writeBytes;
using tasks::TaskKind;

// Checks that a run works from one reading of its input and only from the bytes it was asked to
// use. The first test keeps its files in memory, swaps the input as soon as it is opened and
// compares the output with that of an undisturbed run. The second uses a real folder and sets the
// expected digest in the request. Options and seed are fixed in requestFor(), so for one task a
// different output comes from a different input.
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

    // The order matters: the stream is opened on the first map, and only then does the replacement
    // take the name. A run that opened the input again would get the second map, and the counter
    // would show it.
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
    // This has to follow the defaults, which would otherwise overwrite it.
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
            // This cannot be an ASSERT, which needs a function returning void. A run that wrote
            // nothing therefore gives empty bytes below instead of a null dereference.
            EXPECT_EQ(result.status, RunStatus::Done) << result.message;
            const Bytes* written = files.find(OutputName);
            return written ? *written : Bytes{};
        };
        const Bytes fromFirst = mapFrom(first);
        // If both inputs gave the same output, the comparison at the end could not tell which of
        // them the run had used.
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

TEST(InputReadOnce, ARequestForOtherBytesThanTheInputsWritesNothingAndAsksNothing)
{
    TempFolder folder;
    const std::string input = folder.file(InputName);
    const std::string output = folder.file(OutputName);
    const Bytes map = generatedMap(31);
    writeBytes(input, map);
    // The output has to exist beforehand: only then would a run that went past the digest check
    // have something to ask about.
    const Bytes oldOutput{'o', 'l', 'd'};
    writeBytes(output, oldOutput);

    const Bytes other = generatedMap(32);
    const std::span<const uint8_t> bytes(map);
    struct Case {
        const char* what;
        InputDigest expected;
        RunStatus status;
    };
    const Case cases[] = {
        {"another map's", digestOf(other), RunStatus::InputChanged},
        {"the map without its last byte", digestOf(bytes.first(bytes.size() - 1)), RunStatus::InputChanged},
        {"the map with a byte of its middle changed",
         [&] {
             Bytes changed = map;
             // One bit flips and the length stays the same, so the digest's hash alone has to
             // reveal the change. The case before it changes the length as well.
             changed[changed.size() / 2] ^= 0x10;
             return digestOf(changed);
         }(),
         RunStatus::InputChanged},
        {"the map's own", digestOf(map), RunStatus::Done},
    };
    // The matching digest comes last because that run replaces the output, while the earlier cases
    // expect to find the old one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> before = folder.listing();
        RunRequest request = requestFor(TaskKind::Cragheaver);
        request.inputName = input;
        request.outputName = output;
        request.expectedInput = c.expected;
        int asked = 0;
        int messages = 0;
        RunCallbacks callbacks;
        callbacks.confirmReplace = [&](const std::vector<std::string>&) { return ++asked, true; };
        // Counts how often the run calls back while working; zero shows that it stopped at the
        // input.
        callbacks.processMessages = [&] { ++messages; };
        Workspace workspace;
        const RunResult result = ProcessRun(workspace, request, callbacks);
        EXPECT_EQ(result.status, c.status) << result.message;
        EXPECT_EQ(readBytes(input), map);
        if (c.status == RunStatus::InputChanged) {
            EXPECT_NE(result.message.find(input), std::string::npos) << result.message;
            EXPECT_EQ(asked, 0) << "the replace prompt was asked";
            EXPECT_EQ(messages, 0) << "the run went on past the input";
            EXPECT_EQ(readBytes(output), oldOutput);
            EXPECT_EQ(folder.listing(), before);
        } else {
            EXPECT_EQ(asked, 1);
            EXPECT_NE(readBytes(output), oldOutput);
        }
    }
}

} // namespace
} // namespace rutmire::run
