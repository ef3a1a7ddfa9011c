// The tool as a process of its own draws its pictures with the module beside
// it, loaded only then: a picture is written, and one that cannot be is
// reported with its reason as in the tool's other failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "child_process.h"
#include "cli_runner.h"

namespace rutmire::cli {
namespace {

using testing::CliRunner;
using testing::sampleMap;

#if !defined(_WIN32) && defined(RUTMIRE_HAVE_RENDER)
std::string textOf(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(CliRunner, TheToolDrawsWithItsPictureModuleAndReportsAPictureItCannotWrite)
{
    const std::string missing = file("no-such-folder") + "/p.png";
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int exitCode;
        std::string picture; // written, or "" for none
        std::string says;    // on stderr, or "" for nothing
    };
    const Case cases[] = {
        {"run --picture", {"run", "axlebreaker", sampleMap(), file("a.dat"), "--seed", "3", "--picture", file("a.png")},
         ExitDone, file("a.png"), ""},
        {"run --picture into no folder",
         {"run", "axlebreaker", sampleMap(), file("b.dat"), "--seed", "3", "--picture", missing}, ExitFailed, "",
         "run: the map was written, but not the picture: cannot write " + missing + ": "},
        {"render", {"render", sampleMap(), file("c.png")}, ExitDone, file("c.png"), ""},
        {"render into no folder", {"render", sampleMap(), missing}, ExitFailed, "",
         "render: cannot write " + missing + ": "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const testing::ChildRun child = testing::runCliProcess(c.args, file("out.txt"), file("err.txt"));
        EXPECT_EQ(child.exitCode, c.exitCode) << textOf(file("err.txt"));
        if (!c.picture.empty()) {
            EXPECT_EQ(textOf(c.picture).substr(0, 8), "\x89PNG\r\n\x1a\n");
        }
        if (!c.says.empty()) {
            EXPECT_NE(textOf(file("err.txt")).find(c.says), std::string::npos) << textOf(file("err.txt"));
        }
    }
    EXPECT_TRUE(std::filesystem::exists(file("b.dat"))) << "the map is written before its picture";
}
#endif

} // namespace
} // namespace rutmire::cli
