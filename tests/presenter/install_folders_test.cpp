// Where the first input and output names come from when the settings file
// names none: the command-line folders, the game's install folders (probed on
// Windows as they stand, elsewhere inside the Wine prefix) and the fallback.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "window/install_folders.h"

namespace rutmire::window {
namespace {

namespace fs = std::filesystem;

// Makes up a Windows system that works on any platform: windowsDrives selects the Windows rules,
// and fileExists answers from the given set instead of the disk. The set holds full names matched
// character by character, so a folder is not found merely because a file inside it is listed. The
// lambda keeps its own copy, since the tests pass temporaries that may be gone before the lookup
// is made.
InstallEnvironment windowsWith(std::set<std::string> existing)
{
    InstallEnvironment env;
    env.windowsDrives = true;
    env.home = "C:\\Users\\designer";
    env.fileExists = [existing](const std::string& name) { return existing.count(name) > 0; };
    return env;
}

TEST(InstallFolders, WindowsProbeTakesTheFirstFolderHoldingTheGame)
{
    // The names end with a backslash so that "mech.exe" or "Maps\..." can be appended directly. On
    // drive C, Games is tried before Program Files, but on drive D Program Files stands before
    // Games; the rows with two folders would fail if both drives shared one order.
    const std::string cGames = "C:\\Games\\Steel Panthers World At War\\";
    const std::string cProgram = "C:\\Program Files\\Steel Panthers World At War\\";
    const std::string cMatrix = "C:\\MatrixGames\\Steel Panthers World At War\\";
    const std::string dProgram = "D:\\Program Files\\Steel Panthers World At War\\";
    const std::string dGames = "D:\\Games\\Steel Panthers World At War\\";
    const std::string dMatrix = "D:\\MatrixGames\\Steel Panthers World At War\\";
    struct Case {
        const char* what;
        std::set<std::string> existing;
        std::string input;
    };
    // The rows with one folder show that it is probed, the rows with two show which wins. A hit
    // turns the folder into the name of its map, so mech.exe in the D Games folder gives
    // "Maps\pzmap001.dat" there, without asking whether that map exists: no row with a hit lists
    // one in its set.
    const Case cases[] = {
        {"nothing installed", {}, "C:\\pzmap001.dat"},
        {"only C Games", {cGames + "mech.exe"}, cGames + "Maps\\pzmap001.dat"},
        {"only C Program Files", {cProgram + "mech.exe"}, cProgram + "Maps\\pzmap001.dat"},
        {"only C MatrixGames", {cMatrix + "mech.exe"}, cMatrix + "Maps\\pzmap001.dat"},
        {"only D Program Files", {dProgram + "mech.exe"}, dProgram + "Maps\\pzmap001.dat"},
        {"only D Games", {dGames + "mech.exe"}, dGames + "Maps\\pzmap001.dat"},
        {"only D MatrixGames", {dMatrix + "mech.exe"}, dMatrix + "Maps\\pzmap001.dat"},
        {"C Games before C Program Files", {cProgram + "mech.exe", cGames + "mech.exe"}, cGames + "Maps\\pzmap001.dat"},
        {"D Program Files before D Games",
         {dGames + "mech.exe", dProgram + "mech.exe"},
         dProgram + "Maps\\pzmap001.dat"},
        {"any drive C folder before drive D",
         {dProgram + "mech.exe", cMatrix + "mech.exe"},
         cMatrix + "Maps\\pzmap001.dat"},
        {"a Maps folder without the game is no hit", {cGames + "Maps\\pzmap001.dat"}, "C:\\pzmap001.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(probeGameInput(windowsWith(c.existing)), c.input);
    }
}

TEST(InstallFolders, ArgumentsNameTheFoldersOfInputAndOutput)
{
    struct Case {
        std::vector<std::string> arguments;
        std::string input;
        std::string output;
    };
    // The first argument is the input folder and the second the output folder; a third changes
    // nothing. A separator is added only where the argument does not end in one: "D:\Maps" becomes
    // "D:\Maps\pzmap001.dat", while "D:/Maps/" keeps its own slashes and becomes
    // "D:/Maps/pzmap001.dat".
    const Case cases[] = {
        {{}, "C:\\pzmap001.dat", "C:\\pzmap999.dat"},
        {{"D:\\Maps"}, "D:\\Maps\\pzmap001.dat", "C:\\pzmap999.dat"},
        {{"D:\\Maps\\", "E:\\Out"}, "D:\\Maps\\pzmap001.dat", "E:\\Out\\pzmap999.dat"},
        {{"D:/Maps/", "E:\\Out\\"}, "D:/Maps/pzmap001.dat", "E:\\Out\\pzmap999.dat"},
        {{"D:\\Maps", "E:\\Out", "F:\\Ignored"}, "D:\\Maps\\pzmap001.dat", "E:\\Out\\pzmap999.dat"},
    };
    // The game is installed, but an argument still wins for the input, and
    // the output never comes from the install folders.
    const InstallEnvironment env = windowsWith({"C:\\Games\\Steel Panthers World At War\\mech.exe"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? std::string("no arguments") : c.arguments.front());
        // Just the row without arguments differs between the two environments: with the game
        // installed the input comes from its Maps folder, without it from "C:\". The last check in
        // the loop repeats the call with nothing installed to show the second half.
        const std::string expectedInput =
            c.arguments.empty() ? "C:\\Games\\Steel Panthers World At War\\Maps\\pzmap001.dat" : c.input;
        EXPECT_EQ(defaultInputName(c.arguments, env), expectedInput);
        EXPECT_EQ(defaultOutputName(c.arguments, env), c.output);
        EXPECT_EQ(defaultInputName(c.arguments, windowsWith({})), c.input);
    }
}

TEST(InstallFolders, AnExistingFileAsTheFirstArgumentIsTheMapToOpen)
{
    const std::string map = "D:\\Maps\\pzmap042.dat";
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        std::optional<std::string> opened;
    };
    const Case cases[] = {
        {"no arguments", {}, std::nullopt},
        {"an existing map", {map}, map},
        {"an existing map and an output folder", {map, "E:\\Out"}, map},
        {"a folder", {"D:\\Maps"}, std::nullopt},
        {"a map that does not exist", {"D:\\Maps\\pzmap043.dat"}, std::nullopt},
        {"only the second argument names the map", {"D:\\Maps", map}, std::nullopt},
    };
    // The set holds the map alone, so "D:\Maps" is answered as not being a file even though the
    // map's name begins with it. That is what keeps a folder argument from being taken as a map to
    // open.
    const InstallEnvironment env = windowsWith({map});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(openedMapName(c.arguments, env), c.opened);
    }
}

// Off Windows the game lives inside a Wine prefix, named with this system's
// folders; on Windows there is no prefix to probe.
#if !defined(_WIN32)
class WineFolders : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(m_root / "home"); }

    // Puts a small file at the path, making its parent folders first because opening a stream does
    // not create them. The temporary stream is closed at the end of the statement, so the file is
    // complete before the next probe.
    static void touch(const fs::path& file)
    {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "MZ";
    }

    // Unlike windowsWith, this leaves fileExists as the environment is built, so these tests place
    // real files under m_root. An empty prefix stands for no Wine prefix given, and the probe then
    // uses ".wine" in the home folder.
    InstallEnvironment env(const std::string& prefix = {}) const
    {
        InstallEnvironment e;
        e.windowsDrives = false;
        e.home = (m_root / "home").string();
        e.winePrefix = prefix;
        return e;
    }

    // Declared before m_root, whose initialiser reads its path: members are initialised in the
    // order of declaration.
    rutmire::testing::TempFolder m_temp{"rutmire-wine"};
    fs::path m_root = m_temp.path();
};

TEST_F(WineFolders, ProbesDriveCAndDInsideThePrefix)
{
    const fs::path prefix = m_root / "prefix";
    // The prefix has not been created yet, so the list is purely a matter of names: six folders in
    // probing order, whether or not they are on the disk.
    const std::vector<std::string> folders = gameInstallFolders(env(prefix.string()));
    const std::vector<std::string> expected{
        (prefix / "drive_c/Games/Steel Panthers World At War").string(),
        (prefix / "drive_c/Program Files/Steel Panthers World At War").string(),
        (prefix / "drive_c/MatrixGames/Steel Panthers World At War").string(),
        (prefix / "dosdevices/d:/Program Files/Steel Panthers World At War").string(),
        (prefix / "dosdevices/d:/Games/Steel Panthers World At War").string(),
        (prefix / "dosdevices/d:/MatrixGames/Steel Panthers World At War").string(),
    };
    EXPECT_EQ(folders, expected);

    // Nothing installed: the home folder stands for "C:\".
    EXPECT_EQ(probeGameInput(env(prefix.string())), (m_root / "home/pzmap001.dat").string());

    // Only D:\Games holds the game (drive D reached through its link).
    const fs::path driveD = m_root / "second-disk";
    touch(driveD / "Games/Steel Panthers World At War/mech.exe");
    fs::create_directories(prefix / "dosdevices");
    // The link needs its parent folder, made just above. The expected name below keeps
    // "dosdevices/d:" and is not resolved to second-disk.
    fs::create_directory_symlink(driveD, prefix / "dosdevices/d:");
    EXPECT_EQ(probeGameInput(env(prefix.string())),
              (prefix / "dosdevices/d:/Games/Steel Panthers World At War/Maps/pzmap001.dat").string());

    // A game on drive C comes first.
    touch(prefix / "drive_c/MatrixGames/Steel Panthers World At War/mech.exe");
    EXPECT_EQ(probeGameInput(env(prefix.string())),
              (prefix / "drive_c/MatrixGames/Steel Panthers World At War/Maps/pzmap001.dat").string());
}

TEST_F(WineFolders, WithoutWinePrefixTheHomeFoldersWineIsProbed)
{
    // A folder named mech.exe is not the game.
    fs::create_directories(m_root / "home/.wine/drive_c/Games/Steel Panthers World At War/mech.exe");
    // The Games folder comes first in the probe, but the entry there is a directory, so the result
    // is the home folder's name. It stays in place for the next check, where the real file in
    // Program Files must be found past it.
    EXPECT_EQ(probeGameInput(env()), (m_root / "home/pzmap001.dat").string());

    touch(m_root / "home/.wine/drive_c/Program Files/Steel Panthers World At War/mech.exe");
    EXPECT_EQ(probeGameInput(env()),
              (m_root / "home/.wine/drive_c/Program Files/Steel Panthers World At War/Maps/pzmap001.dat").string());

    EXPECT_EQ(defaultOutputName({}, env()), (m_root / "home/pzmap999.dat").string());
    EXPECT_EQ(defaultInputName({"/maps/in/"}, env()), "/maps/in/pzmap001.dat");
    EXPECT_EQ(defaultOutputName({"/maps/in", "/maps/out"}, env()), "/maps/out/pzmap999.dat");
}

TEST_F(WineFolders, OnlyARegularFileIsAMapToOpen)
{
    touch(m_root / "maps/pzmap042.dat");
    fs::create_directories(m_root / "maps/folder.dat");
    EXPECT_EQ(openedMapName({(m_root / "maps/pzmap042.dat").string()}, env()), (m_root / "maps/pzmap042.dat").string());
    EXPECT_EQ(openedMapName({(m_root / "maps/folder.dat").string()}, env()), std::nullopt) << "a folder, however named";
    EXPECT_EQ(openedMapName({(m_root / "maps").string()}, env()), std::nullopt);
}

TEST_F(WineFolders, DocumentsFolderWinsOverTheHomeFolder)
{
    InstallEnvironment e = env();
    e.documents = (m_root / "docs/").string();
    EXPECT_EQ(fallbackFolder(e), (m_root / "docs/").string()) << "one separator, not two";
    EXPECT_EQ(probeGameInput(e), (m_root / "docs/pzmap001.dat").string());
    EXPECT_EQ(defaultOutputName({}, e), (m_root / "docs/pzmap999.dat").string());
    EXPECT_EQ(defaultOutputName({"/maps/in", "/maps/out"}, e), "/maps/out/pzmap999.dat");

    // The default Wine prefix is still the home folder's.
    touch(m_root / "home/.wine/drive_c/Games/Steel Panthers World At War/mech.exe");
    EXPECT_EQ(probeGameInput(e),
              (m_root / "home/.wine/drive_c/Games/Steel Panthers World At War/Maps/pzmap001.dat").string());

    // On Windows "C:\\" stays, whatever the documents folder.
    InstallEnvironment windows = windowsWith({});
    // The Windows rules follow windowsDrives in the environment, not the system the test runs on,
    // which is why this can be checked in a block built only off Windows.
    windows.documents = "C:\\Users\\designer\\Documents";
    EXPECT_EQ(defaultOutputName({}, windows), "C:\\pzmap999.dat");
}

#endif

} // namespace
} // namespace rutmire::window
