// The tool as a process of its own draws its pictures with the module beside
// it, loaded only then: a picture is written, and one that cannot be is
// reported with its reason as in the tool's other failures. A copy of the
// tool elsewhere draws only with a module of its own version, beside it or in
// the installed layout's folder, and without one refuses before it writes
// anything.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "child_process.h"
#include "cli_runner.h"
#include "render/picture_code.h"

namespace rutmire::cli {
namespace {

using testing::CliRunner;
using testing::sampleMap;

#if !defined(_WIN32) && defined(RUTMIRE_HAVE_RENDER)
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
        {"run --picture",
         {"run", "axlebreaker", sampleMap(), file("a.dat"), "--seed", "3", "--picture", file("a.png")},
         ExitDone,
         file("a.png"),
         ""},
        {"run --picture into no folder",
         {"run", "axlebreaker", sampleMap(), file("b.dat"), "--seed", "3", "--picture", missing},
         ExitFailed,
         "",
         "run: the map was written, but not the picture: cannot write " + missing + ": "},
        {"render", {"render", sampleMap(), file("c.png")}, ExitDone, file("c.png"), ""},
        {"render into no folder",
         {"render", sampleMap(), missing},
         ExitFailed,
         "",
         "render: cannot write " + missing + ": "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const testing::ChildRun child = testing::runCliProcess(c.args, file("out.txt"), file("err.txt"));
        EXPECT_EQ(child.exitCode, c.exitCode) << rutmire::testing::readText(file("err.txt"));
        if (!c.picture.empty()) {
            EXPECT_EQ(rutmire::testing::readText(c.picture).substr(0, 8), "\x89PNG\r\n\x1a\n");
        }
        if (!c.says.empty()) {
            EXPECT_NE(rutmire::testing::readText(file("err.txt")).find(c.says), std::string::npos)
                << rutmire::testing::readText(file("err.txt"));
        }
    }
    EXPECT_TRUE(std::filesystem::exists(file("b.dat"))) << "the map is written before its picture";
}

// rutmire-cli copied to `program`, with `module` (if any) copied to
// `moduleFile`; the folders are made.
void placeTool(const std::filesystem::path& program, const std::string& module, const std::filesystem::path& moduleFile)
{
    std::filesystem::create_directories(program.parent_path());
    std::filesystem::copy_file(testing::CliBinary, program);
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    if (!module.empty()) {
        std::filesystem::create_directories(moduleFile.parent_path());
        std::filesystem::copy_file(module, moduleFile);
    }
}

TEST_F(CliRunner, ACopyOfTheToolDrawsOnlyWithAPictureModuleOfItsOwnVersionBesideItOrInstalled)
{
    const std::string moduleName = "rutmire-pictures.so";
    const std::string ownModule = RUTMIRE_PICTURE_MODULE_BUILT;
    const std::string anotherVersion = RUTMIRE_STALE_PICTURE_MODULE;
    const std::string olderThanTheCheck = RUTMIRE_STALE_PICTURE_MODULE_WITHOUT_IDENTITY;
    const std::string missing = "the picture module is missing";
    const std::string foreign = "belongs to another version of this program";
    struct Layout {
        const char* what;
        std::string module; // copied in, or "" for none
        bool installed;     // in the installed layout's folder, else beside the tool
        std::string says;   // on stderr for every command, or "" when it draws
    };
    const Layout layouts[] = {
        // Not the build's module through a name compiled in.
        {"no module", "", false, missing},
        {"another version's module beside it", anotherVersion, false, foreign},
        {"a module older than the version check beside it", olderThanTheCheck, false, foreign},
        {"another version's module installed", anotherVersion, true, foreign},
        {"its own module installed", ownModule, true, ""},
    };
    int n = 0;
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.what);
        const std::filesystem::path home = folder / ("layout" + std::to_string(++n));
        const std::filesystem::path program = home / "bin" / "rutmire-cli";
        const std::vector<std::filesystem::path> places = render::pictureModulePlaces(program.parent_path());
        ASSERT_EQ(places.size(), 2u);
        const std::filesystem::path moduleFile = layout.installed ? places[1] : places[0];
        ASSERT_EQ(moduleFile.filename(), moduleName);
        placeTool(program, layout.module, moduleFile);

        const std::string map = (home / "out.dat").string();
        const std::string title = (home / "out.cmt").string();
        const std::string picture = (home / "out.png").string();
        const std::vector<std::pair<const char*, std::vector<std::string>>> commands{
            {"run --picture", {"run", "axlebreaker", sampleMap(), map, "--seed", "3", "--picture", picture}},
            {"render", {"render", sampleMap(), picture}},
            {"render --compare", {"render", sampleMap(), picture, "--compare", sampleMap()}},
        };
        for (const auto& [what, command] : commands) {
            SCOPED_TRACE(what);
            std::filesystem::remove(map);
            std::filesystem::remove(title);
            std::filesystem::remove(picture);
            const testing::ChildRun child =
                testing::runCliProcess(command, file("out.txt"), file("err.txt"), program.string());
            const std::string said = rutmire::testing::readText(file("err.txt"));
            if (layout.says.empty()) {
                EXPECT_EQ(child.exitCode, ExitDone) << said;
                EXPECT_EQ(rutmire::testing::readText(picture).substr(0, 8), "\x89PNG\r\n\x1a\n");
                continue;
            }
            EXPECT_EQ(child.exitCode, ExitFailed) << said;
            EXPECT_EQ(said.find(command[0] + ": pictures cannot be drawn: "), 0u) << said;
            EXPECT_NE(said.find(layout.says), std::string::npos) << said;
            // The message names the module where the tool looked, or found it.
            EXPECT_NE(said.find(moduleFile.string()), std::string::npos) << said;
            EXPECT_FALSE(std::filesystem::exists(map)) << "the run wrote its map";
            EXPECT_FALSE(std::filesystem::exists(title)) << "the run wrote its title file";
            EXPECT_FALSE(std::filesystem::exists(picture)) << "a picture was written";
        }
    }
}
#endif

} // namespace
} // namespace rutmire::cli
