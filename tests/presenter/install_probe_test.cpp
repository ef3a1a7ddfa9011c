// The window's probe of the game's usual install folders, in the environment
// of the running system: on Windows the drives as they stand, with
// backslashes; elsewhere the drives of the Wine prefix the game runs in, with
// the home folder standing in for "C:\".
#include <gtest/gtest.h>

#include "platform/paths.h"
#include "support/platform_fixtures.h"
#include "window/install_folders.h"

namespace rutmire::window {
namespace {

namespace fs = std::filesystem;
using platform::utf8FromPath;
using platform::WindowsNames;
using rutmire::testing::ScopedVariable;
using rutmire::testing::ScratchFolder;
using rutmire::testing::writeFile;

TEST(InstallProbe, FoldersOfTheRunningSystem)
{
    ScratchFolder folder;
    const std::string home = utf8FromPath(folder.path() / "home");
    const std::string prefix = utf8FromPath(folder.path() / "prefix");
    ScopedVariable homeVariable(WindowsNames ? "USERPROFILE" : "HOME", home);
    ScopedVariable prefixVariable("WINEPREFIX", prefix);
    ScopedVariable configVariable("XDG_CONFIG_HOME", utf8FromPath(folder.path() / "config"));

    const InstallEnvironment env = InstallEnvironment::current();
    EXPECT_EQ(env.windowsDrives, WindowsNames);
    const std::vector<std::string> folders = gameInstallFolders(env);
    ASSERT_EQ(folders.size(), 6u);
    if constexpr (WindowsNames) {
        EXPECT_EQ(folders.front(), "C:\\Games\\Steel Panthers World At War");
        EXPECT_EQ(folders.back(), "D:\\MatrixGames\\Steel Panthers World At War");
        EXPECT_EQ(fallbackFolder(env), "C:\\") << "the home folder plays no part on Windows";
        EXPECT_EQ(defaultOutputName({}, env), "C:\\pzmap999.dat");
        EXPECT_EQ(defaultInputName({"E:\\Maps"}, env), "E:\\Maps\\pzmap001.dat");
    } else {
        EXPECT_EQ(folders.front(), prefix + "/drive_c/Games/Steel Panthers World At War");
        EXPECT_EQ(folders.back(), prefix + "/dosdevices/d:/MatrixGames/Steel Panthers World At War");
        EXPECT_EQ(fallbackFolder(env), home + "/");
        EXPECT_EQ(defaultOutputName({}, env), home + "/pzmap999.dat");
        EXPECT_EQ(defaultInputName({"/srv/maps"}, env), "/srv/maps/pzmap001.dat");
    }
}

// Away from Windows a window started from the desktop's menu, with no
// arguments and no game in the Wine prefix, names maps in the user's
// documents folder; the game, once found, still gives the input.
TEST(InstallProbe, DocumentsFolderStandsForDriveC)
{
    if constexpr (WindowsNames)
        GTEST_SKIP() << "Windows falls back to C:\\ itself";
    ScratchFolder folder;
    const std::string home = utf8FromPath(folder.path() / "home");
    const std::string documents = home + "/Papers";
    ScopedVariable homeVariable("HOME", home);
    ScopedVariable prefixVariable("WINEPREFIX", std::nullopt);
    ScopedVariable configVariable("XDG_CONFIG_HOME", utf8FromPath(folder.path() / "config"));
    writeFile(folder.path() / "config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
    fs::create_directories(platform::pathFromUtf8(documents));

    const InstallEnvironment env = InstallEnvironment::current();
    EXPECT_EQ(env.documents, documents);
    EXPECT_EQ(defaultInputName({}, env), documents + "/pzmap001.dat");
    EXPECT_EQ(defaultOutputName({}, env), documents + "/pzmap999.dat");

    writeFile(folder.path() / "home/.wine/drive_c/Games/Steel Panthers World At War/mech.exe", "MZ");
    EXPECT_EQ(defaultInputName({}, env), home + "/.wine/drive_c/Games/Steel Panthers World At War/Maps/pzmap001.dat");
    EXPECT_EQ(defaultOutputName({}, env), documents + "/pzmap999.dat") << "the output is never the game's folder";
}

// The probe looks at the real file system: the first folder holding
// "mech.exe" gives the input. Only the Wine prefix can be made up for a test;
// the drives of a Windows system are left alone, and there the probe must
// agree with what the folders hold.
TEST(InstallProbe, FindsTheGameOnTheFileSystem)
{
    ScratchFolder folder;
    ScopedVariable homeVariable(WindowsNames ? "USERPROFILE" : "HOME", utf8FromPath(folder.path() / "home"));
    ScopedVariable prefixVariable("WINEPREFIX", utf8FromPath(folder.path() / "prefix"));
    ScopedVariable configVariable("XDG_CONFIG_HOME", utf8FromPath(folder.path() / "config"));
    const InstallEnvironment env = InstallEnvironment::current();
    if constexpr (!WindowsNames) {
        writeFile(folder.path() / "prefix/drive_c/MatrixGames/Steel Panthers World At War/mech.exe", "MZ");
        writeFile(folder.path() / "prefix/drive_c/Games/Steel Panthers World At War/Maps/pzmap001.dat", "no game here");
    }
    std::string expected = fallbackFolder(env) + "pzmap001.dat";
    for (const std::string& game : gameInstallFolders(env)) {
        std::error_code ec;
        if (fs::is_regular_file(platform::pathFromUtf8(game + platform::FolderSeparator + "mech.exe"), ec)) {
            expected = game + platform::FolderSeparator + "Maps" + platform::FolderSeparator + "pzmap001.dat";
            break;
        }
    }
    if constexpr (!WindowsNames) {
        EXPECT_EQ(expected, utf8FromPath(folder.path()) +
                                "/prefix/drive_c/MatrixGames/Steel Panthers World At War/Maps/pzmap001.dat");
    }
    EXPECT_EQ(probeGameInput(env), expected);
}

} // namespace
} // namespace rutmire::window
