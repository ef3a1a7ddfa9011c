// Output that cannot be written is a failure for every verb: a script that
// pipes a listing into a full disk must not take it for a good one.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <streambuf>

#include "child_process.h"
#include "cli_runner.h"

namespace rutmire::cli {
namespace {

using testing::CliRunner;
using testing::sampleMap;

// Refuses every character, as a closed pipe does.
class RefusingBuffer : public std::streambuf {
protected:
    int_type overflow(int_type) override { return traits_type::eof(); }
};

// Takes every character and fails when flushed, as a file on a full disk
// does once its buffer is written out.
class FullDiskBuffer : public std::streambuf {
protected:
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    int sync() override { return -1; }
};

using OutputFailure = CliRunner;

TEST_F(OutputFailure, EveryVerbFailsWhenItsOutputCannotBeWritten)
{
    std::ofstream(file("old.png")) << "old";
    struct Case {
        const char* what;
        std::vector<std::string> args;
    };
    const std::vector<Case> cases{
        {"inspect", {"inspect", sampleMap()}},
        {"inspect --json", {"inspect", sampleMap(), "--json"}},
        {"run", {"run", "daubster", sampleMap(), file("a.dat"), "--seed", "1", "--force"}},
        {"run --json", {"run", "daubster", sampleMap(), file("a.dat"), "--seed", "1", "--force", "--json"}},
        {"batch", {"run", "daubster", "--output-dir", file("batch"), sampleMap(), "--seed", "1", "--force"}},
#ifdef RUTMIRE_HAVE_RENDER
        {"render", {"render", sampleMap(), file("map.png"), "--force"}},
#endif
        {"help", {"run", "--help"}},
    };
    for (const Case& c : cases) {
        for (const bool fullDisk : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (fullDisk ? ", full disk" : ", closed pipe"));
            RefusingBuffer refusing;
            FullDiskBuffer full;
            std::ostream failing(fullDisk ? static_cast<std::streambuf*>(&full) : &refusing);
            std::ostringstream errors;
            EXPECT_EQ(runCli(c.args, failing, errors), ExitFailed);
            EXPECT_NE(errors.str().find("the output could not be written"), std::string::npos) << errors.str();
        }
    }
    // The same commands succeed where the output can be written.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cli(c.args), ExitDone) << err.str();
        EXPECT_FALSE(out.str().empty());
        EXPECT_EQ(err.str().find("could not be written"), std::string::npos) << err.str();
    }
}

TEST_F(OutputFailure, AUsageErrorStaysAUsageError)
{
    RefusingBuffer refusing;
    std::ostream failing(&refusing);
    std::ostringstream errors;
    EXPECT_EQ(runCli({"run", "daubster", sampleMap(), file("a.dat"), "--chance", "101"}, failing, errors), ExitUsage);
    EXPECT_NE(errors.str().find("--chance"), std::string::npos) << errors.str();
}

#if !defined(_WIN32)
TEST_F(OutputFailure, TheProgramFailsOnAFullDiskWithTheSystemsCause)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "this system has no /dev/full";
    const std::string errors = file("stderr.txt");
    const std::vector<std::vector<std::string>> commands{
        {"inspect", sampleMap()},
        {"inspect", sampleMap(), "--json"},
        {"run", "hazemaker", sampleMap(), file("h.dat"), "--seed", "2", "--force"},
    };
    for (const std::vector<std::string>& args : commands) {
        SCOPED_TRACE(args[0] + " " + args.back());
        const testing::ChildRun run = testing::runCliProcess(args, "/dev/full", errors);
        EXPECT_EQ(run.exitCode, ExitFailed);
        std::ifstream in(errors);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find("the output could not be written: " + std::string(std::strerror(ENOSPC))),
                  std::string::npos)
            << text;
        // The same command with an output that takes it.
        EXPECT_EQ(testing::runCliProcess(args, "/dev/null", errors).exitCode, ExitDone);
    }
}
#endif

} // namespace
} // namespace rutmire::cli
