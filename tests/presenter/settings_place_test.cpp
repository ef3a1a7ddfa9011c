// Where the settings file stands. On Windows beside the executable, named
// after it ("rutmire.exe" keeps "rutmire.cfg" in its folder), wherever that
// folder can be written; elsewhere ("rutmire" keeps "rutmire.cfg") beside it
// only where one is there already, a portable copy. Otherwise it is in the
// user's settings folder, and with no such folder nowhere; a file beside the
// executable that can be read but not written is read until the first write
// puts its lines into the user's own file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "platform/paths.h"
#include "run/settings_file.h"
#include "support/platform_fixtures.h"
#include "support/settings_fixture.h"
#include "window/settings_location.h"

namespace rutmire::window {
namespace {

namespace fs = std::filesystem;
using platform::WindowsNames;
using run::SettingsFile;
using run::SettingsFileLimit;
using run::SettingsPlace;
using rutmire::testing::readText;
using rutmire::testing::ScratchFolder;
using rutmire::testing::SettingsFixture;
using rutmire::testing::writeFile;
using rutmire::testing::writeText;

// Takes the write permission from a file and gives it back at the end, so
// that its folder can be removed (on Windows a read-only file cannot be).
class ReadOnly {
public:
    explicit ReadOnly(fs::path path) : m_path(std::move(path))
    {
        fs::permissions(m_path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    }
    ~ReadOnly()
    {
        std::error_code ec;
        fs::permissions(m_path, fs::perms::owner_write, fs::perm_options::add, ec);
    }
    ReadOnly(const ReadOnly&) = delete;
    ReadOnly& operator=(const ReadOnly&) = delete;

private:
    fs::path m_path;
};

TEST(SettingsPlace, BesideTheRunningExecutable)
{
    const fs::path self = runningExecutable(nullptr);
    const fs::path beside = self.parent_path() / "rutmire_presenter_tests.cfg";
    fs::remove(beside);
    ScratchFolder config;
    if constexpr (!WindowsNames) {
        // The build folder is no portable copy until a settings file is there.
        const SettingsPlace own = chooseSettingsFile(self, config.path());
        EXPECT_EQ(own.file, config.path() / "rutmire_presenter_tests.cfg");
        writeFile(beside, "");
    }
    const SettingsPlace settings = chooseSettingsFile(self, config.path());
    EXPECT_EQ(settings.file.parent_path(), self.parent_path()) << "the build folder can be written";
    EXPECT_EQ(settings.file.filename(), "rutmire_presenter_tests.cfg");
    EXPECT_EQ(settings.readFrom, settings.file);

    // The settings file is written there, with Windows line ends everywhere.
    {
        SettingsFile file(settings);
        file.writeString("General", "Input filename", "C:\\maps\\pzmap001.dat");
    }
    EXPECT_EQ(readText(beside), "[General]\r\nInput filename=C:\\maps\\pzmap001.dat\r\n");
    fs::remove(beside);
}

TEST(SettingsPlace, WindowsInstallFolderName)
{
    // A Windows name splits into its folder and file only on Windows; the
    // ".cfg" takes the place of ".exe" wherever the name is formed.
    const fs::path executable = "C:\\Program Files\\Rutmire\\rutmire.exe";
    const fs::path settings = settingsFileBeside(executable);
    EXPECT_EQ(settings.string(), "C:\\Program Files\\Rutmire\\rutmire.cfg");
    EXPECT_EQ(settings.parent_path().string(), WindowsNames ? "C:\\Program Files\\Rutmire" : "");
    EXPECT_EQ(settings.filename().string(), WindowsNames ? "rutmire.cfg" : "C:\\Program Files\\Rutmire\\rutmire.cfg");
}

TEST(SettingsPlace, UnwritableFolderMovesItToTheUsersSettingsFolder)
{
    ScratchFolder folder;
    const fs::path config = folder.path() / "config";
    const fs::path executable = folder.path() / "gone" / (WindowsNames ? "rutmire.exe" : "rutmire");
    const SettingsPlace settings = chooseSettingsFile(executable, config);
    EXPECT_EQ(settings.file, config / "rutmire.cfg");
    EXPECT_EQ(settings.readFrom, settings.file);
    EXPECT_TRUE(fs::is_directory(config));
}

// The choice alone, from the executable's path, what the environment names
// and what is there; nothing is looked at, so every case can be had here.
TEST(SettingsPlace, TheChoiceFromTheExecutableTheEnvironmentAndWhatIsThere)
{
    if constexpr (WindowsNames)
        GTEST_SKIP() << "$XDG_CONFIG_HOME and $HOME name the folders elsewhere";
    const fs::path executable = "/opt/rutmire/bin/rutmire";
    const fs::path beside = "/opt/rutmire/bin/rutmire.cfg";
    // Where the file is written and read from: beside the executable, in
    // $XDG_CONFIG_HOME/rutmire, in ~/.config/rutmire, or nowhere.
    enum class At { Beside, Xdg, Home, Nowhere };
    struct Case {
        const char* what;
        std::string xdg;
        std::string home;
        SettingsPlaceFacts facts;
        At file;
        At readFrom;
    };
    // besidePresent, besideWritable, ownPresent
    const SettingsPlaceFacts none{false, false, false};
    const SettingsPlaceFacts writableFolder{false, true, false};
    const SettingsPlaceFacts portable{true, true, false};
    const SettingsPlaceFacts portableAndOwn{true, true, true};
    const SettingsPlaceFacts readOnlyBeside{true, false, false};
    const SettingsPlaceFacts readOnlyBesideAndOwn{true, false, true};
    const Case cases[] = {
        {"installed", "/x/config", "/x/home", none, At::Xdg, At::Xdg},
        {"installed where the user may write (root, a user's prefix)", "/x/config", "/x/home", writableFolder, At::Xdg,
         At::Xdg},
        {"a portable copy", "/x/config", "/x/home", portable, At::Beside, At::Beside},
        {"a portable copy, the user's own file there too", "/x/config", "/x/home", portableAndOwn, At::Beside,
         At::Beside},
        {"a portable copy without a home", "", "", portable, At::Beside, At::Beside},
        {"a file beside that cannot be written", "/x/config", "/x/home", readOnlyBeside, At::Xdg, At::Beside},
        {"the same once the user's own exists", "/x/config", "/x/home", readOnlyBesideAndOwn, At::Xdg, At::Xdg},
        {"XDG_CONFIG_HOME unset", "", "/x/home", writableFolder, At::Home, At::Home},
        {"XDG_CONFIG_HOME relative", "../../../elsewhere", "/x/home", writableFolder, At::Home, At::Home},
        {"XDG_CONFIG_HOME relative, no dots", "config", "/x/home", none, At::Home, At::Home},
        {"HOME unset", "", "", writableFolder, At::Nowhere, At::Nowhere},
        {"HOME relative", "", "home", writableFolder, At::Nowhere, At::Nowhere},
        {"HOME relative, XDG_CONFIG_HOME relative", "config", "home", none, At::Nowhere, At::Nowhere},
        {"HOME unset, XDG_CONFIG_HOME absolute", "/x/config", "", none, At::Xdg, At::Xdg},
        {"no home, a file beside that cannot be written", "", "", readOnlyBeside, At::Nowhere, At::Beside},
    };
    const auto path = [&](At at) {
        switch (at) {
        case At::Beside: return beside;
        case At::Xdg: return fs::path("/x/config/rutmire/rutmire.cfg");
        case At::Home: return fs::path("/x/home/.config/rutmire/rutmire.cfg");
        case At::Nowhere: break;
        }
        return fs::path();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<fs::path> folder = platform::userConfigFolderFrom({c.xdg, c.home});
        const SettingsPlace place = settingsPlaceFor(executable, folder, c.facts, BesideRule::WhenPresent);
        EXPECT_EQ(place.file, path(c.file));
        EXPECT_EQ(place.readFrom, path(c.readFrom));
        EXPECT_EQ(settingsPlaceFor(executable, folder, c.facts), place) << "the rule of this system";
    }
}

// Windows' rule: beside the executable wherever it can be written there.
TEST(SettingsPlace, WindowsChoosesBesideWhereverItCanWrite)
{
    const fs::path executable = fs::path("install") / "rutmire.exe";
    const fs::path beside = fs::path("install") / "rutmire.cfg";
    const fs::path own = fs::path("appdata") / "Rutmire" / "rutmire.cfg";
    struct Case {
        const char* what;
        bool userFolder;
        SettingsPlaceFacts facts;
        SettingsPlace place;
    };
    const Case cases[] = {
        {"a folder of one's own", true, {false, true, false}, {beside, beside}},
        {"the file there", true, {true, true, true}, {beside, beside}},
        {"Program Files", true, {false, false, false}, {own, own}},
        {"a file there that cannot be written", true, {true, false, false}, {own, beside}},
        {"the same once the user's own exists", true, {true, false, true}, {own, own}},
        {"no profile folder", false, {false, false, false}, {fs::path(), fs::path()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<fs::path> folder = c.userFolder ? std::optional<fs::path>(own.parent_path()) : std::nullopt;
        const SettingsPlace place = settingsPlaceFor(executable, folder, c.facts, BesideRule::WhereWritable);
        EXPECT_EQ(place.file, c.place.file);
        EXPECT_EQ(place.readFrom, c.place.readFrom);
    }
}

TEST(SettingsPlace, AReadOnlyFileBesideIsReadAndTheFirstWriteGoesToTheUsersFolder)
{
#ifndef _WIN32
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write any file";
#endif
    struct Case {
        const char* what;
        std::string beside;
        int lastTask;    // read before the first write
        std::string own; // the user's file after it
        size_t notes;
    };
    const std::string byHand = "; by hand\r\n[General]\r\nInput filename=C:\\maps\\old.dat\r\nLast Task=2\r\n\r\n"
                               "[Daubster]\r\nChance=30\r\n";
    const Case cases[] = {
        {"read whole", byHand, 2,
         "; by hand\r\n[General]\r\nInput filename=C:\\maps\\old.dat\r\nLast Task=5\r\n\r\n[Daubster]\r\nChance=30\r\n",
         0},
        // Nothing of it can be kept, and nothing of it is lost either: it
        // stays as it is, and the user's file starts empty.
        {"larger than 1 MiB", "[General]\r\nLast Task=2\r\n;" + std::string(SettingsFileLimit, 'x') + "\r\n", -1,
         "[General]\r\nLast Task=5\r\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder folder;
        const fs::path executable = folder.path() / "bin" / (WindowsNames ? "rutmire.exe" : "rutmire");
        const fs::path beside = settingsFileBeside(executable);
        const fs::path config = folder.path() / "config";
        writeFile(beside, c.beside);
        const ReadOnly readOnly(beside);

        const SettingsPlace place = chooseSettingsFile(executable, config);
        EXPECT_EQ(place.file, config / "rutmire.cfg");
        EXPECT_EQ(place.readFrom, beside);

        std::vector<std::string> notes;
        SettingsFile settings(place, [&notes](const std::string& note) { notes.push_back(note); });
        EXPECT_EQ(settings.readInteger("General", "Last Task", -1), c.lastTask);
        EXPECT_FALSE(fs::exists(place.file)) << "reading writes nothing";
        settings.writeInteger("General", "Last Task", 5);
        EXPECT_EQ(readText(place.file), c.own);
        EXPECT_EQ(readText(beside), c.beside);
        EXPECT_EQ(settings.readInteger("General", "Last Task", -1), 5) << "the user's file is read from now on";
        EXPECT_EQ(notes.size(), c.notes);

        const SettingsPlace next = chooseSettingsFile(executable, config);
        EXPECT_EQ(next.file, place.file);
        EXPECT_EQ(next.readFrom, place.file) << "the user's file wins once it exists";
    }
}

TEST_F(SettingsFixture, TheFileStandsBesideTheExecutableByTheSystemsRule)
{
    const std::filesystem::path executable = folder.path() / "bin" / "rutmire";
    std::filesystem::create_directories(executable.parent_path());
    EXPECT_EQ(settingsFileBeside(executable), folder.path() / "bin" / "rutmire.cfg");
    EXPECT_EQ(settingsFileBeside(folder.path() / "Rutmire.exe"), folder.path() / "Rutmire.cfg");
    const fs::path config = folder.path() / "config";

    // Windows' rule: beside it wherever its folder can be written.
    const SettingsPlace beside = chooseSettingsFile(executable, config, BesideRule::WhereWritable);
    EXPECT_EQ(beside.file, folder.path() / "bin" / "rutmire.cfg");
    EXPECT_EQ(beside.readFrom, beside.file);
    EXPECT_FALSE(fs::exists(config));

    const std::filesystem::path missingFolder = folder.path() / "gone" / "rutmire";
    for (const BesideRule rule : {BesideRule::WhereWritable, BesideRule::WhenPresent}) {
        const SettingsPlace own = chooseSettingsFile(missingFolder, config, rule);
        EXPECT_EQ(own.file, config / "rutmire.cfg");
        EXPECT_EQ(own.readFrom, own.file);
        EXPECT_TRUE(std::filesystem::is_directory(config));
        fs::remove(config);
    }

    // Elsewhere only where a settings file is there already.
    const SettingsPlace installed = chooseSettingsFile(executable, config, BesideRule::WhenPresent);
    EXPECT_EQ(installed.file, config / "rutmire.cfg") << "a folder that can be written is no portable copy";
    EXPECT_EQ(installed.readFrom, installed.file);
    writeText(beside.file, "");
    const SettingsPlace portable = chooseSettingsFile(executable, config, BesideRule::WhenPresent);
    EXPECT_EQ(portable.file, beside.file);
    EXPECT_EQ(portable.readFrom, beside.file);
}

} // namespace
} // namespace rutmire::window
