// The platform module's own claims, checked against the system the tests run
// on: its separators against std::filesystem, its letter-case rule against
// the file system, its name conversions against real files, and the folders
// it finds for the executable, the home and the settings.
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/platform_fixtures.h"

namespace rutmire::platform {
namespace {

namespace fs = std::filesystem;
using rutmire::testing::ScopedVariable;
using rutmire::testing::ScratchFolder;
using rutmire::testing::writeFile;

TEST(PlatformPaths, SeparatorsAgreeWithTheFileSystemLibrary)
{
    EXPECT_TRUE(isFolderSeparator('/'));
    EXPECT_EQ(isFolderSeparator('\\'), WindowsNames);
    EXPECT_FALSE(isFolderSeparator(':'));
    EXPECT_EQ(fs::path(std::string("maps") + FolderSeparator + "out.dat").filename(), "out.dat");
    // A backslash splits a name only on Windows; elsewhere it is part of the name.
    EXPECT_EQ(fs::path("maps\\out.dat").filename().string(), WindowsNames ? "out.dat" : "maps\\out.dat");
    EXPECT_EQ(fs::path("C:\\maps\\out.dat").is_absolute(), WindowsNames);
    EXPECT_EQ(fs::path("/maps/out.dat").is_absolute(), !WindowsNames) << "on Windows it lacks a drive";
}

TEST(PlatformPaths, LetterCaseRuleIsTheFileSystemsOwn)
{
    ScratchFolder folder;
    writeFile(folder.path() / "probe.dat", "x");
    EXPECT_EQ(fs::exists(folder.path() / "PROBE.DAT"), FileSystemIgnoresCase);
    EXPECT_EQ(fs::exists(folder.path() / "Probe.Dat"), FileSystemIgnoresCase);
}

TEST(PlatformPaths, NamesComparedAsTheFileSystemCompares)
{
    const fs::path folder = fs::temp_directory_path();
    struct Case {
        const char* a;
        const char* b;
        bool sameHere; // true: the same name wherever; false: only where case is ignored
        bool differentEverywhere;
    } cases[] = {
        {"out.dat", "out.dat", true, false},
        {"OUT.DAT", "out.dat", false, false},
        {"Maps.D", "maps.d", false, false},
        {"K\xC3\xA4rte.dat", "K\xC3\x84RTE.DAT", false, false}, // a-umlaut against A-umlaut
        {"out.dat", "out.da", false, true},
        {"out.dat", "out.dat ", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        const bool expected = c.sameHere || (!c.differentEverywhere && FileSystemIgnoresCase);
        EXPECT_EQ(sameNameOnFileSystem(folder / pathFromUtf8(c.a), folder / pathFromUtf8(c.b)), expected);
    }
}

TEST(PlatformPaths, Utf8NamesReachTheFileSystemAndComeBack)
{
    ScratchFolder folder;
    // Letters the 8-bit code page holds (a-umlaut, the euro sign), one it
    // lacks (the ij ligature) and one beyond 16 bits (a map emoji).
    const std::string name = "K\xC3\xA4rte \xE2\x82\xAC \xC4\xB3 \xF0\x9F\x97\xBA.dat";
    writeFile(folder.path() / pathFromUtf8(name), "map");
    std::vector<std::string> listed;
    for (const auto& entry : fs::directory_iterator(folder.path()))
        listed.push_back(utf8FromPath(entry.path().filename()));
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed.front(), name);
    EXPECT_TRUE(fs::exists(pathFromUtf8(utf8FromPath(folder.path()) + FolderSeparator + name)));
}

TEST(PlatformPaths, ExecutablePathIsTheRunningTestProgram)
{
    const fs::path self = executablePath(nullptr);
    EXPECT_TRUE(self.is_absolute()) << self;
    EXPECT_TRUE(fs::is_regular_file(self)) << self;
    EXPECT_EQ(self.filename(), WindowsNames ? "rutmire_platform_tests.exe" : "rutmire_platform_tests");
}

TEST(PlatformPaths, HomeAndSettingsFolderFromTheEnvironment)
{
    ScratchFolder folder;
    const std::string home = utf8FromPath(folder.path() / "home");
    const std::string config = utf8FromPath(folder.path() / "config");
    if constexpr (WindowsNames) {
        ScopedVariable profile("USERPROFILE", home);
        ScopedVariable appData("APPDATA", config);
        EXPECT_EQ(homeFolder(), home);
        EXPECT_EQ(userConfigFolder(), folder.path() / "config" / "Rutmire");
        ScopedVariable noAppData("APPDATA", std::nullopt);
        EXPECT_EQ(userConfigFolder(), folder.path() / "home" / "AppData" / "Roaming" / "Rutmire");
    } else {
        ScopedVariable homeVariable("HOME", home);
        ScopedVariable xdg("XDG_CONFIG_HOME", config);
        EXPECT_EQ(homeFolder(), home);
        EXPECT_EQ(userConfigFolder(), folder.path() / "config" / "rutmire");
        ScopedVariable noXdg("XDG_CONFIG_HOME", std::nullopt);
        EXPECT_EQ(userConfigFolder(), folder.path() / "home" / ".config" / "rutmire");
    }
}

// Only absolute names count, as the XDG base directory rules say: a relative
// one would name another folder from every folder the program starts in.
// With no home at all there is no settings folder, rather than one in
// whatever folder the program started in.
TEST(PlatformPaths, TheSettingsFolderIsOnlyWhereAnAbsoluteNamePutsIt)
{
    if constexpr (WindowsNames)
        GTEST_SKIP() << "%APPDATA% and %USERPROFILE% name the folder there";
    ScratchFolder folder;
    const std::string home = utf8FromPath(folder.path() / "home");
    const std::string config = utf8FromPath(folder.path() / "config");
    struct Case {
        const char* what;
        std::optional<std::string> xdg;
        std::optional<std::string> home;
        std::optional<fs::path> expected;
    };
    const Case cases[] = {
        {"both absolute", config, home, folder.path() / "config" / "rutmire"},
        {"XDG_CONFIG_HOME relative", "../../../elsewhere", home, folder.path() / "home" / ".config" / "rutmire"},
        {"XDG_CONFIG_HOME empty", "", home, folder.path() / "home" / ".config" / "rutmire"},
        {"HOME unset", std::nullopt, std::nullopt, std::nullopt},
        {"HOME empty", std::nullopt, "", std::nullopt},
        {"HOME relative", std::nullopt, "home", std::nullopt},
        {"both relative", "config", "home", std::nullopt},
        {"HOME unset, XDG_CONFIG_HOME absolute", config, std::nullopt, folder.path() / "config" / "rutmire"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedVariable xdg("XDG_CONFIG_HOME", c.xdg);
        ScopedVariable homeVariable("HOME", c.home);
        const std::optional<fs::path> found = userConfigFolder();
        EXPECT_EQ(found, c.expected);
    }
}

// The documents folder as the user's "user-dirs.dirs" names it: the two
// forms that file is written in, and what is not one of them.
TEST(PlatformPaths, DocumentsFolderFromUserDirs)
{
    struct Case {
        const char* what;
        std::string file;
        std::string documents;
    };
    const Case cases[] = {
        {"relative to the home folder",
         "# written by the desktop\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n",
         "/home/d/Documents"},
        {"an absolute folder", "XDG_DOCUMENTS_DIR=\"/srv/maps\"\n", "/srv/maps"},
        {"the home folder itself", "XDG_DOCUMENTS_DIR=\"$HOME\"\n", "/home/d"},
        {"escaped characters and CRLF", "  XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Maps\\\" \\$x\"\r\n",
         "/home/d/My \"Maps\" $x"},
        {"the last line counts", "XDG_DOCUMENTS_DIR=\"$HOME/a\"\nXDG_DOCUMENTS_DIR=\"$HOME/b\"", "/home/d/b"},
        {"a commented line is no setting", "#XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n", ""},
        {"another folder's key", "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n", ""},
        {"a relative name is not a form of the file", "XDG_DOCUMENTS_DIR=\"Documents\"\n", ""},
        {"a variable other than $HOME", "XDG_DOCUMENTS_DIR=\"$HOMEDIR/Documents\"\n", ""},
        {"no quotes", "XDG_DOCUMENTS_DIR=$HOME/Documents\n", ""},
        {"an unclosed quote", "XDG_DOCUMENTS_DIR=\"$HOME/Documents\n", ""},
        {"an empty file", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(documentsFolderFromUserDirs(c.file, "/home/d"), c.documents);
    }
}

// The documents folder of the running process: named by the file in the
// configuration folder, and only when it exists; else the home folder.
TEST(PlatformPaths, DocumentsFolderExistsOrIsTheHomeFolder)
{
    ScratchFolder folder;
    const std::string home = utf8FromPath(folder.path() / "home");
    ScopedVariable homeVariable(WindowsNames ? "USERPROFILE" : "HOME", home);
    ScopedVariable xdg("XDG_CONFIG_HOME", utf8FromPath(folder.path() / "config"));
    EXPECT_EQ(documentsFolder(), home) << "no user-dirs.dirs";
    if constexpr (!WindowsNames) {
        writeFile(folder.path() / "config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n");
        EXPECT_EQ(documentsFolder(), home) << "a documents folder that does not exist";
        fs::create_directories(folder.path() / "home/Documents");
        EXPECT_EQ(documentsFolder(), home + "/Documents");

        // Without $XDG_CONFIG_HOME the file is looked for in ~/.config.
        ScopedVariable noXdg("XDG_CONFIG_HOME", std::nullopt);
        EXPECT_EQ(documentsFolder(), home);
        writeFile(folder.path() / "home/.config/user-dirs.dirs",
                  "XDG_DOCUMENTS_DIR=\"" + utf8FromPath(folder.path()) + "\"\n");
        EXPECT_EQ(documentsFolder(), utf8FromPath(folder.path()));
    }
}

TEST(PlatformPaths, WritableFoldersAndFiles)
{
    ScratchFolder folder;
    EXPECT_TRUE(canWrite(folder.path()));
    EXPECT_FALSE(canWrite(folder.path() / "missing"));
    writeFile(folder.path() / "settings.cfg", "");
    EXPECT_TRUE(canWrite(folder.path() / "settings.cfg"));
    // Trying the folder leaves nothing behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

} // namespace
} // namespace rutmire::platform
