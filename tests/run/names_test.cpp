// Map names as designers write them on Windows (drive letters, backslashes,
// dots in folder names) and the same-file check, whose letter-case rule is
// the file system's: on Windows "A.DAT" and "a.dat" are one file, on Linux two.
#include <gtest/gtest.h>

#include "mapfile/title_file.h"
#include "platform/map_name.h"
#include "platform/name_case.h"
#include "platform/paths.h"
#include "run/run.h"
#include "support/platform_fixtures.h"

namespace rutmire::run {
namespace {

namespace fs = std::filesystem;
using platform::FileSystemIgnoresCase;
using platform::FolderSeparator;
using platform::namesSameFile;
using platform::pathFromUtf8;
using platform::utf8FromPath;
using platform::WindowsNames;
using rutmire::testing::readText;
using rutmire::testing::ScratchFolder;
using rutmire::testing::writeFile;

const fs::path SampleMap = fs::path(RUTMIRE_SOURCE_DIR) / "samples" / "pzmap001.dat";

// The game's names are split the same way on every system, so the title
// file of a Windows name is the same wherever the name is formed.
TEST(WindowsMapNames, TitleFileNames)
{
    struct Case {
        const char* map;
        const char* title;
    } cases[] = {
        {"C:\\maps\\out.dat", "C:\\maps\\out.cmt"},
        {"D:out", "D:out.cmt"},
        {"D:out.dat", "D:out.cmt"},
        {"D:.dat", "D:.cmt"},
        {"C:\\my.maps\\out", "C:\\my.maps\\out.cmt"},
        {"C:/my.maps/out", "C:/my.maps/out.cmt"},
        {"C:\\my.maps/out", "C:\\my.maps/out.cmt"},
        {"\\\\server\\share.d\\maps.v2\\pzmap001", "\\\\server\\share.d\\maps.v2\\pzmap001.cmt"},
        {"\\\\server\\share.d\\maps.v2\\pzmap001.DAT", "\\\\server\\share.d\\maps.v2\\pzmap001.cmt"},
        {"C:\\Program Files\\Steel Panthers World At War\\Maps\\pzmap001.dat",
         "C:\\Program Files\\Steel Panthers World At War\\Maps\\pzmap001.cmt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.map);
        EXPECT_EQ(mapfile::TitleFileName(c.map), c.title);
        // A map's name made once carries the same title file, and both as
        // paths of this system.
        const platform::MapName name(c.map);
        EXPECT_EQ(name.text(), c.map);
        EXPECT_EQ(name.titleText(), c.title);
        EXPECT_EQ(name.path(), pathFromUtf8(c.map));
        EXPECT_EQ(name.titlePath(), pathFromUtf8(c.title));
        EXPECT_EQ(name.quoted(), "\"" + std::string(c.map) + "\"");
    }
    // No name: no title file either, so nothing beside "" is ever written.
    EXPECT_TRUE(platform::MapName("").titleText().empty());
}

// A real map without extension in a folder with a dot: its title file is
// found beside it, under this system's own form of the name.
TEST(WindowsMapNames, TitleFileBesideAMapInADottedFolder)
{
    ScratchFolder folder;
    const std::string map = utf8FromPath(folder.path() / "my.maps") + FolderSeparator + "out";
    writeFile(pathFromUtf8(map), "");
    writeFile(folder.path() / "my.maps" / "out.cmt", "Dotted folder");
    writeFile(folder.path() / "my.cmt", "wrong: cut at the folder's dot");
    EXPECT_EQ(mapfile::ReadTitleFile(pathFromUtf8(map)), "Dotted folder");
}

TEST(SameFileCheck, LetterCaseCountsOnlyWhereTheFileSystemHeedsIt)
{
    ScratchFolder folder;
    writeFile(folder.path() / "a.dat", "map");
    const std::string base = utf8FromPath(folder.path()) + FolderSeparator;
    struct Case {
        std::string a;
        std::string b;
    } cases[] = {
        {base + "a.dat", base + "A.DAT"},                       // the input exists
        {base + "out.dat", base + "OUT.dat"},                   // neither exists yet
        {base + "k\xC3\xA4rte.dat", base + "K\xC3\x84RTE.DAT"}, // a-umlaut, A-umlaut
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a + " / " + c.b);
        EXPECT_EQ(namesSameFile(c.a, c.b), FileSystemIgnoresCase);
        EXPECT_EQ(namesSameFile(c.b, c.a), FileSystemIgnoresCase);
        EXPECT_TRUE(namesSameFile(c.a, c.a));
    }
    EXPECT_FALSE(namesSameFile(base + "a.dat", base + "b.dat"));
}

TEST(SameFileCheck, WindowsSpellingsOfOneName)
{
    ScratchFolder folder;
    writeFile(folder.path() / "Maps" / "a.dat", "map");
    const std::string windows = utf8FromPath(folder.path()) + "\\Maps\\a.dat";
    const std::string mixed = utf8FromPath(folder.path()) + "/MAPS/./A.DAT";
    // On Windows both name the file; elsewhere neither is even a file's name,
    // and no two of the spellings agree.
    EXPECT_EQ(namesSameFile(windows, mixed), WindowsNames);
    EXPECT_EQ(namesSameFile(windows, utf8FromPath(folder.path() / "Maps" / "a.dat")), WindowsNames);
}

// The run refuses an output that differs from the input only in letter case
// where that is one file, and writes it as a second file where it is not.
TEST(SameFileCheck, RunWithTheInputsNameInOtherLetters)
{
    ScratchFolder folder;
    const fs::path input = folder.path() / "pzmap001.dat";
    fs::copy_file(SampleMap, input);
    const std::string original = readText(input);

    Workspace workspace;
    RunRequest request;
    request.inputName = utf8FromPath(input);
    request.outputName = utf8FromPath(folder.path() / "PZMAP001.DAT");
    request.task = tasks::TaskKind::Daubster;
    request.options.chance = 100;
    request.seed = 7;
    bool asked = false;
    RunCallbacks callbacks;
    callbacks.confirmReplace = [&](const std::vector<std::string>&) { return asked = true; };

    const RunResult result = ProcessRun(workspace, request, callbacks);
    EXPECT_EQ(readText(input), original) << "the input is never written";
    if constexpr (FileSystemIgnoresCase) {
        EXPECT_EQ(result.status, RunStatus::Refused);
        EXPECT_EQ(result.message, SameFileMessage);
        EXPECT_FALSE(asked);
    } else {
        EXPECT_EQ(result.status, RunStatus::Done) << result.message;
        EXPECT_FALSE(asked) << "PZMAP001.DAT did not exist";
        EXPECT_NE(readText(folder.path() / "PZMAP001.DAT"), original);
        EXPECT_TRUE(fs::exists(folder.path() / "PZMAP001.cmt"));
    }
}

// Names reach the file system as UTF-8 on every system: a run in a folder
// whose name the 8-bit code page cannot hold writes its map and title there.
TEST(SameFileCheck, RunInAFolderWithLettersOutsideTheCodePage)
{
    ScratchFolder folder;
    const std::string maps = utf8FromPath(folder.path()) + FolderSeparator + "Kart\xC4\xB3n";
    fs::create_directories(pathFromUtf8(maps));
    fs::copy_file(SampleMap, pathFromUtf8(maps + FolderSeparator + "in.dat"));

    Workspace workspace;
    RunRequest request;
    request.inputName = maps + FolderSeparator + "in.dat";
    request.outputName = maps + FolderSeparator + "out.dat";
    request.title = "Kart\xC4\xB3n";
    request.task = tasks::TaskKind::Daubster;
    request.seed = 7;
    const RunResult result = ProcessRun(workspace, request, RunCallbacks{});
    EXPECT_EQ(result.status, RunStatus::Done) << result.message;
    EXPECT_TRUE(fs::exists(pathFromUtf8(maps + FolderSeparator + "out.dat")));
    EXPECT_EQ(mapfile::ReadTitleFile(request.outputName.path()), "Kart?n") << "the ligature is not in the code page";
}

} // namespace
} // namespace rutmire::run
