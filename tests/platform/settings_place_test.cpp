// The settings file stands beside the executable, named after it: on Windows
// "rutmire.exe" keeps "rutmire.cfg" in its folder; elsewhere "rutmire" keeps
// "rutmire.cfg". Where that folder cannot be written it moves to the user's
// settings folder; a file there that can be read but not written is read
// until the first write puts its lines into the user's own file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "run/settings_file.h"
#include "run/settings_location.h"
#include "platform/paths.h"
#include "platform_fixtures.h"

namespace rutmire::run {
namespace {

namespace fs = std::filesystem;
using platform::WindowsNames;
using rutmire::testing::readFile;
using rutmire::testing::ScratchFolder;
using rutmire::testing::writeFile;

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
    ScratchFolder config;
    const SettingsPlace settings = chooseSettingsFile(self, config.path());
    EXPECT_EQ(settings.file.parent_path(), self.parent_path()) << "the build folder can be written";
    EXPECT_EQ(settings.file.filename(), "rutmire_platform_tests.cfg");
    EXPECT_EQ(settings.readFrom, settings.file);

    // The settings file is written there, with Windows line ends everywhere.
    const fs::path beside = self.parent_path() / "rutmire_platform_tests.cfg";
    fs::remove(beside);
    {
        SettingsFile file(settings);
        file.writeString("General", "Input filename", "C:\\maps\\pzmap001.dat");
    }
    EXPECT_EQ(readFile(beside), "[General]\r\nInput filename=C:\\maps\\pzmap001.dat\r\n");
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

TEST(SettingsPlace, AReadOnlyFileBesideIsReadAndTheFirstWriteGoesToTheUsersFolder)
{
#ifndef _WIN32
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write any file";
#endif
    struct Case {
        const char* what;
        std::string beside;
        int lastTask;     // read before the first write
        std::string own;  // the user's file after it
        size_t notes;
    };
    const std::string byHand = "; by hand\r\n[General]\r\nInput filename=C:\\maps\\old.dat\r\nLast Task=2\r\n\r\n"
                               "[Daubster]\r\nChance=30\r\n";
    const Case cases[] = {
        {"read whole", byHand, 2,
         "; by hand\r\n[General]\r\nInput filename=C:\\maps\\old.dat\r\nLast Task=5\r\n\r\n[Daubster]\r\nChance=30\r\n", 0},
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
        EXPECT_EQ(readFile(place.file), c.own);
        EXPECT_EQ(readFile(beside), c.beside);
        EXPECT_EQ(settings.readInteger("General", "Last Task", -1), 5) << "the user's file is read from now on";
        EXPECT_EQ(notes.size(), c.notes);

        const SettingsPlace next = chooseSettingsFile(executable, config);
        EXPECT_EQ(next.file, place.file);
        EXPECT_EQ(next.readFrom, place.file) << "the user's file wins once it exists";
    }
}

} // namespace
} // namespace rutmire::run
