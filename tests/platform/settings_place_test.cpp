// The settings file stands beside the executable, named after it: on Windows
// "rutmire.exe" keeps "rutmire.cfg" in its folder; elsewhere "rutmire" keeps
// "rutmire.cfg". Where that folder cannot be written it moves to the user's
// settings folder.
#include <gtest/gtest.h>

#include "app/settings_file.h"
#include "app/settings_location.h"
#include "platform/paths.h"
#include "platform_fixtures.h"

namespace rutmire::app {
namespace {

namespace fs = std::filesystem;
using platform::WindowsNames;
using rutmire::testing::readFile;
using rutmire::testing::ScratchFolder;

TEST(SettingsPlace, BesideTheRunningExecutable)
{
    const fs::path self = runningExecutable(nullptr);
    ScratchFolder config;
    const fs::path settings = chooseSettingsFile(self, config.path());
    EXPECT_EQ(settings.parent_path(), self.parent_path()) << "the build folder can be written";
    EXPECT_EQ(settings.filename(), "rutmire_platform_tests.cfg");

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
    EXPECT_EQ(chooseSettingsFile(executable, config), config / "rutmire.cfg");
    EXPECT_TRUE(fs::is_directory(config));
}

} // namespace
} // namespace rutmire::app
