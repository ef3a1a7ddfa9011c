#include <gtest/gtest.h>

#include "app/settings_file.h"
#include "app/settings_location.h"
#include "app/task_settings.h"
#include "test_files.h"

namespace rutmire::app {
namespace {

using rutmire::testing::readText;
using rutmire::testing::TempFolder;
using rutmire::testing::writeText;
using tasks::TaskKind;

struct SettingsFixture : ::testing::Test {
    TempFolder folder;
    std::filesystem::path path = folder.path() / "rutmire.cfg";
};

TEST_F(SettingsFixture, WithNoFileEveryTaskLoadsItsDefaults)
{
    const SettingsFile settings(path);
    const tasks::TaskOptions axle = LoadTaskOptions(settings, TaskKind::Axlebreaker, {});
    EXPECT_TRUE(axle.mudroadMud);
    EXPECT_TRUE(axle.mudroadTrail);
    EXPECT_TRUE(axle.mudroadRough);
    EXPECT_FALSE(axle.strict);
    EXPECT_EQ(axle.chance, 50);
    EXPECT_EQ(axle.grouping, 4);

    struct Case {
        TaskKind task;
        int chance;
        int grouping;
        int density;
    };
    // Cragheaver shows no Chance or Grouping: they keep what the base had.
    tasks::TaskOptions base;
    base.chance = 77;
    base.grouping = 3;
    base.density = 61;
    const Case cases[] = {
        {TaskKind::Axlebreaker, 50, 4, 61}, {TaskKind::Cragheaver, 77, 3, 61}, {TaskKind::Daubster, 15, 2, 61},
        {TaskKind::Flintscar, 50, 3, 61},   {TaskKind::Hazemaker, 10, 4, 25},  {TaskKind::Morassifier, 50, 3, 61},
        {TaskKind::Sylvanwright, 50, 4, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(tasks::taskName(c.task)));
        const tasks::TaskOptions o = LoadTaskOptions(settings, c.task, base);
        EXPECT_EQ(o.chance, c.chance);
        EXPECT_EQ(o.grouping, c.grouping);
        EXPECT_EQ(o.density, c.density);
    }
    const tasks::TaskOptions sylvan = LoadTaskOptions(settings, TaskKind::Sylvanwright, {});
    EXPECT_EQ(sylvan.prefer, 2);
    EXPECT_FALSE(sylvan.hazardous);
    EXPECT_TRUE(LoadTaskOptions(settings, TaskKind::Flintscar, {}).hazardous);
    EXPECT_EQ(LoadTaskOptions(settings, TaskKind::Hazemaker, {}).wind, 0);
}

TEST_F(SettingsFixture, StoredValuesAreClampedAndListsOutOfRangeSelectNothing)
{
    writeText(path, "[Daubster]\r\nChance=250\r\nGrouping=0\r\nAdd=0\r\nRemove=7\r\n"
                    "[Hazemaker]\r\nWind=6\r\nDensity=-3\r\n[Sylvanwright]\r\nPrefer=abc\r\nDensity=x\r\n");
    const SettingsFile settings(path);
    const tasks::TaskOptions daub = LoadTaskOptions(settings, TaskKind::Daubster, {});
    EXPECT_EQ(daub.chance, 100);
    EXPECT_EQ(daub.grouping, 1);
    EXPECT_FALSE(daub.mudAdd);
    EXPECT_TRUE(daub.mudRemove) << "any non-zero number reads true";
    const tasks::TaskOptions haze = LoadTaskOptions(settings, TaskKind::Hazemaker, {});
    EXPECT_EQ(haze.wind, tasks::NoListSelection);
    EXPECT_EQ(haze.density, 0);
    const tasks::TaskOptions sylvan = LoadTaskOptions(settings, TaskKind::Sylvanwright, {});
    EXPECT_EQ(sylvan.prefer, 2) << "not a number reads as the default";
    EXPECT_EQ(sylvan.density, 25);
}

TEST_F(SettingsFixture, AFileWrittenFromScratchByOneRunHoldsGeneralThenTheTask)
{
    SettingsFile settings(path);
    tasks::TaskOptions options = defaultTaskOptions(TaskKind::Cragheaver);
    options.mountWater = false;
    SaveRunSettings(settings, 1, "C:\\maps\\in.dat", "out.dat", TaskKind::Cragheaver, options);
    EXPECT_EQ(readText(path), "[General]\r\nLast Task=1\r\nInput filename=C:\\maps\\in.dat\r\n"
                              "output filename=out.dat\r\n\r\n[Cragheaver]\r\nWater=0\r\n");
    EXPECT_FALSE(LoadTaskOptions(settings, TaskKind::Cragheaver, {}).mountWater);
    EXPECT_EQ(settings.readString("general", "INPUT FILENAME", ""), "C:\\maps\\in.dat");

    SaveRunSettings(settings, 3, "a.dat", "b.dat", TaskKind::Hazemaker, defaultTaskOptions(TaskKind::Hazemaker));
    EXPECT_EQ(readText(path), "[General]\r\nLast Task=3\r\nInput filename=a.dat\r\noutput filename=b.dat\r\n\r\n"
                              "[Cragheaver]\r\nWater=0\r\n\r\n[Hazemaker]\r\nWind=0\r\nAdd=1\r\nExtra=0\r\n"
                              "Remove=0\r\nDespeckle=0\r\nDensity=25\r\nChance=10\r\nGrouping=4\r\n");
}

TEST_F(SettingsFixture, AnExistingKeyKeepsItsSpellingAndEverythingElseStays)
{
    writeText(path, "; written by hand\n[general]\nOutput filename = \"old.dat\"\nLast Task=2\n\n"
                    "[Other]\nkeep=me\nnot a key line\n");
    SettingsFile settings(path);
    EXPECT_EQ(settings.readString("General", "output filename", ""), "old.dat");
    settings.writeString("General", "output filename", "new.dat");
    settings.writeString("Other", "added", "1");
    EXPECT_EQ(readText(path), "; written by hand\r\n[general]\r\nOutput filename=new.dat\r\nLast Task=2\r\n\r\n"
                              "[Other]\r\nkeep=me\r\nnot a key line\r\nadded=1\r\n");
}

TEST_F(SettingsFixture, FlintscarAndSylvanwrightKeepSeparateValues)
{
    SettingsFile settings(path);
    tasks::TaskOptions flint = defaultTaskOptions(TaskKind::Flintscar);
    flint.hazardous = true;
    flint.impassable = false;
    SaveRunSettings(settings, 3, "a", "b", TaskKind::Flintscar, flint);
    const tasks::TaskOptions sylvan = LoadTaskOptions(settings, TaskKind::Sylvanwright, flint);
    EXPECT_FALSE(sylvan.hazardous);
    EXPECT_FALSE(sylvan.impassable);
    EXPECT_TRUE(LoadTaskOptions(settings, TaskKind::Flintscar, {}).hazardous);
    EXPECT_FALSE(LoadTaskOptions(settings, TaskKind::Flintscar, {}).impassable);
}

TEST_F(SettingsFixture, AWriteThatFailsSaysWhereAndWritesNoMore)
{
    writeText(folder.path() / "a-file", "");
    const std::filesystem::path unwritable = folder.path() / "a-file" / "rutmire.cfg";
    SettingsFile settings(unwritable);
    try {
        SaveRunSettings(settings, 0, "a", "b", TaskKind::Axlebreaker, defaultTaskOptions(TaskKind::Axlebreaker));
        FAIL() << "the write should have failed";
    } catch (const SettingsWriteError& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + unwritable.string());
    }

}

TEST_F(SettingsFixture, TheFileStandsBesideTheExecutableUnlessItsFolderCannotBeWritten)
{
    const std::filesystem::path executable = folder.path() / "bin" / "rutmire";
    std::filesystem::create_directories(executable.parent_path());
    EXPECT_EQ(settingsFileBeside(executable), folder.path() / "bin" / "rutmire.cfg");
    EXPECT_EQ(settingsFileBeside(folder.path() / "Rutmire.exe"), folder.path() / "Rutmire.cfg");
    EXPECT_EQ(chooseSettingsFile(executable, folder.path() / "config"), folder.path() / "bin" / "rutmire.cfg");

    const std::filesystem::path missingFolder = folder.path() / "gone" / "rutmire";
    EXPECT_EQ(chooseSettingsFile(missingFolder, folder.path() / "config"), folder.path() / "config" / "rutmire.cfg");
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "config"));
}

} // namespace
} // namespace rutmire::app
