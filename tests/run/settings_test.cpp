#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "run/settings_file.h"
#include "run/settings_location.h"
#include "run/task_settings.h"
#include "platform/files.h"
#include "test_files.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace rutmire::run {
namespace {

using rutmire::testing::readText;
using rutmire::testing::TempFolder;
using rutmire::testing::writeText;
using tasks::TaskKind;

namespace fs = std::filesystem;

struct SettingsFixture : ::testing::Test {
    TempFolder folder;
    fs::path path = folder.path() / "rutmire.cfg";
    std::vector<std::string> notes;
    SettingsNotes keepNotes()
    {
        return [this](const std::string& note) { notes.push_back(note); };
    }
};

// Runs `body` on a thread of its own and fails the test when it has not
// ended within half a minute; `release` then frees it (a reader held in a
// FIFO's open goes on once a writer opens it), so that the test ends anyway.
void endsInTime(const std::function<void()>& body, const std::function<void()>& release)
{
    std::promise<void> ended;
    std::future<void> done = ended.get_future();
    std::thread worker([&] {
        try {
            body();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "unexpected exception: " << e.what();
        }
        ended.set_value();
    });
    if (done.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        ADD_FAILURE() << "still waiting after 30 seconds";
        while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
            if (release)
                release();
    }
    worker.join();
}

bool runningAsRoot()
{
#ifndef _WIN32
    return ::geteuid() == 0;
#else
    return false;
#endif
}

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

#if !defined(_WIN32)
// A dotfile manager keeps the real file elsewhere and links it in.
TEST_F(SettingsFixture, ASettingsFileThatIsALinkStaysOneAndItsTargetTakesTheValues)
{
    fs::create_directory(folder.path() / "dotfiles");
    const fs::path kept = folder.path() / "dotfiles" / "rutmire.cfg";
    writeText(kept, "[General]\nLast Task=2\n");
    fs::permissions(kept, fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink("dotfiles/rutmire.cfg", path);
    SettingsFile settings(path);
    settings.writeString("General", "Output filename", "new.dat");
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(path)));
    EXPECT_EQ(readText(kept), "[General]\r\nLast Task=2\r\nOutput filename=new.dat\r\n");
    EXPECT_EQ(fs::status(kept).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path() / "dotfiles"), fs::directory_iterator()), 1);
}
#endif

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

TEST_F(SettingsFixture, AMissingFileOrFolderGivesTheDefaultsWithoutANote)
{
    writeText(folder.path() / "a-file", "");
    const fs::path missing[] = {path, folder.path() / "gone" / "rutmire.cfg", folder.path() / "a-file" / "rutmire.cfg"};
    for (const fs::path& name : missing) {
        SCOPED_TRACE(name.string());
        const SettingsFile settings(name, keepNotes());
        EXPECT_EQ(settings.readInteger("General", "Last Task", -1), -1);
        EXPECT_EQ(settings.readString("General", "Input filename", "none"), "none");
    }
    EXPECT_TRUE(notes.empty()) << notes.front();

    SettingsFile settings(path, keepNotes());
    settings.writeInteger("General", "Last Task", 3);
    EXPECT_EQ(readText(path), "[General]\r\nLast Task=3\r\n");
    EXPECT_TRUE(notes.empty());
}

TEST_F(SettingsFixture, AFileThatCannotBeReadGivesTheDefaultsOneNoteAndIsNotWrittenOver)
{
    struct Case {
        const char* what;
        void (*make)(const fs::path& path);
        std::string cause; // in the note
    };
    const Case cases[] = {
        {"larger than 1 MiB",
         [](const fs::path& path) {
             writeText(path, "[General]\r\nLast Task=3\r\nInput filename=kept.dat\r\n;" +
                                 std::string(SettingsFileLimit, 'x') + "\r\n");
         },
         "it is larger than 1 MiB"},
        {"a folder", [](const fs::path& path) { fs::create_directory(path); }, platform::FolderCause},
#ifndef _WIN32
        {"a FIFO", [](const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
         platform::NotRegularCause},
        {"not readable",
         [](const fs::path& path) {
             writeText(path, "[General]\r\nLast Task=3\r\n");
             fs::permissions(path, fs::perms::owner_write);
         },
         "Permission denied"},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.cause == "Permission denied" && runningAsRoot())
            continue; // root reads any file
        fs::remove_all(path);
        c.make(path);
        const fs::file_type kind = fs::status(path).type();
        const uintmax_t size = kind == fs::file_type::regular ? fs::file_size(path) : 0;
        notes.clear();

        SettingsFile settings(path, keepNotes());
        const auto body = [&] {
            EXPECT_EQ(settings.readInteger("General", "Last Task", -1), -1);
            EXPECT_EQ(settings.readString("General", "Input filename", "none"), "none");
            EXPECT_EQ(LoadTaskOptions(settings, TaskKind::Daubster, {}).chance, 15);
            ASSERT_EQ(notes.size(), 1u) << "one note however often the file is read";
            EXPECT_EQ(notes[0], path.string() + ": " + c.cause + "; using the default settings");
            try {
                settings.writeInteger("General", "Last Task", 4);
                ADD_FAILURE() << "written over a file that could not be read";
            } catch (const SettingsWriteError& e) {
                EXPECT_EQ(std::string(e.what()), "Unable to write to " + path.string());
            }
        };
#ifndef _WIN32
        const std::string fifo = path.string();
        endsInTime(body, [&fifo] {
            const int fd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        });
#else
        endsInTime(body, {});
#endif
        EXPECT_EQ(fs::status(path).type(), kind);
        if (kind == fs::file_type::regular) {
            EXPECT_EQ(fs::file_size(path), size);
        }
        EXPECT_EQ(folder.listing(), std::vector<std::string>{"rutmire.cfg"}) << "no temporary file is left";
        std::error_code ec;
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
    }
}

TEST_F(SettingsFixture, AFileOfTheLimitIsReadAndOneByteMoreIsNot)
{
    const std::string start = "[General]\r\nLast Task=2\r\n;";
    struct Case {
        size_t size;
        int lastTask;
        size_t notes;
    };
    const Case cases[] = {{SettingsFileLimit, 2, 0}, {SettingsFileLimit + 1, -1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        writeText(path, start + std::string(c.size - start.size(), 'x'));
        notes.clear();
        const SettingsFile settings(path, keepNotes());
        EXPECT_EQ(settings.readInteger("General", "Last Task", -1), c.lastTask);
        EXPECT_EQ(notes.size(), c.notes);
    }
}

TEST_F(SettingsFixture, AByteOrderMarkBeforeTheFirstSectionIsSkippedAndKept)
{
    const std::string mark = "\xEF\xBB\xBF";
    writeText(path, mark + "[General]\r\nLast Task=2\r\n\r\n[Other]\r\nkeep=me\r\n");
    SettingsFile settings(path);
    EXPECT_EQ(settings.readInteger("General", "Last Task", -1), 2);
    settings.writeInteger("General", "Last Task", 5);
    EXPECT_EQ(readText(path), mark + "[General]\r\nLast Task=5\r\n\r\n[Other]\r\nkeep=me\r\n");
    EXPECT_EQ(settings.readInteger("General", "Last Task", -1), 5);
}

// What a value holds decides how its line is written: each reads back as it
// was written, and its line reads as that one key alone.
TEST_F(SettingsFixture, EveryValueWrittenReadsBackAsItWas)
{
    struct Case {
        std::string value;
        std::string line; // as the file holds it
    };
    const Case cases[] = {
        {"C:\\maps\\in.dat", "C:\\maps\\in.dat"},
        {"", ""},
        {" lead.dat", "\" lead.dat\""},
        {"trail.dat ", "\"trail.dat \""},
        {"\ttab.dat", "\"\ttab.dat\""},
        {"\x1A", "\"\x1A\""},
        {"\"quoted\"", "\"\"quoted\"\""},
        {"'single'", "\"'single'\""},
        {"\"", "\""},
        {"\"open", "\"open"},
        {"a=b", "a=b"},
        {"[Other]", "[Other]"},
        {";x", ";x"},
        {"caf\xC3\xA9.dat", "caf\xC3\xA9.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("value <" + c.value + ">");
        writeText(path, "[General]\r\nLast Task=2\r\n");
        SettingsFile settings(path);
        const SettingsSave save = settings.writeString("General", "Input filename", c.value);
        EXPECT_EQ(save.outcome, SettingsSave::Outcome::Saved);
        EXPECT_TRUE(save.notStored.empty());
        EXPECT_EQ(readText(path), "[General]\r\nLast Task=2\r\nInput filename=" + c.line + "\r\n");
        EXPECT_EQ(settings.readString("General", "Input filename", "none"), c.value);
        EXPECT_EQ(settings.readInteger("General", "Last Task", -1), 2);
    }
}

// A value with a line break would put lines of its own into the file, which
// read back as other keys and sections; a zero byte ends the text for other
// readers. Such a value is not stored and its key keeps what it held; the
// other values of the same write are stored.
TEST_F(SettingsFixture, AValueNoLineCanHoldIsNotStoredAndTheOldValueStays)
{
    const std::string values[] = {
        "map\n[Other]\nChance=100\n.dat",    "map\r\n[Daubster]\r\nChance=100\r\n.dat",
        "map\r[Daubster]\rChance=100\r.dat", "map.dat\n",
        std::string("map\0.dat", 8),         std::string("\0", 1),
    };
    const std::string before = "[General]\r\nInput filename=old.dat\r\nLast Task=2\r\n";
    for (const std::string& value : values) {
        SCOPED_TRACE(::testing::PrintToString(value));
        writeText(path, before);
        notes.clear();
        SettingsFile settings(path, keepNotes());
        const SettingsSave one = settings.writeString("General", "Input filename", value);
        EXPECT_EQ(one.outcome, SettingsSave::Outcome::Saved);
        ASSERT_EQ(one.notStored.size(), 1u);
        EXPECT_EQ(one.notStored[0].section, "General");
        EXPECT_EQ(one.notStored[0].key, "Input filename");
        EXPECT_EQ(readText(path), before);

        tasks::TaskOptions options = defaultTaskOptions(TaskKind::Daubster);
        options.chance = 40;
        const SettingsSave run = SaveRunSettings(settings, 6, value, "out.dat", TaskKind::Daubster, options);
        ASSERT_EQ(run.notStored.size(), 1u);
        EXPECT_EQ(run.notStored[0].key, "Input filename");
        EXPECT_EQ(settings.readString("General", "Input filename", ""), "old.dat");
        EXPECT_EQ(settings.readInteger("General", "Last Task", -1), 6);
        EXPECT_EQ(settings.readString("General", "Output filename", ""), "out.dat");
        EXPECT_EQ(settings.readInteger("Daubster", "Chance", -1), 40);
        EXPECT_EQ(settings.readInteger("Other", "Chance", -1), -1);
        const std::string text = readText(path);
        EXPECT_EQ(text.find('\0'), std::string::npos);
        EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), std::count(text.begin(), text.end(), '\n'));
        EXPECT_EQ(text.find("map"), std::string::npos) << text;
        EXPECT_TRUE(notes.empty());
    }
}

// The names are the program's own; a name that could not stand in its line
// as itself alone is not written either.
TEST_F(SettingsFixture, ANameNoLineCanHoldIsNotStored)
{
    struct Case {
        std::string section;
        std::string key;
    };
    const Case cases[] = {
        {"General]\r\n[Other", "Chance"},
        {"Gen]eral", "Chance"},
        {"", "Chance"},
        {" General", "Chance"},
        {"General", "Chance=100\r\nGrouping"},
        {"General", "a=b"},
        {"General", ";Chance"},
        {"General", "[Chance"},
        {"General", ""},
        {"General", "Chance "},
        {"General", std::string("Cha\0nce", 7)},
    };
    const std::string before = "[General]\r\nLast Task=2\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.section) + " " + ::testing::PrintToString(c.key));
        writeText(path, before);
        SettingsFile settings(path);
        const SettingsSave save = settings.writeString(c.section, c.key, "1");
        ASSERT_EQ(save.notStored.size(), 1u);
        EXPECT_EQ(save.notStored[0].section, c.section);
        EXPECT_EQ(save.notStored[0].key, c.key);
        EXPECT_EQ(readText(path), before);
    }
}

// The file may grow up to the limit and not past it: a write that would take
// it past stays unmade, so that the file can still be read.
TEST_F(SettingsFixture, AWriteThatWouldGrowTheFilePastTheLimitIsNotMade)
{
    // A comment line of `fill` bytes after "[General]" and "Last Task=2".
    const auto file = [](size_t fill, std::string_view lineEnd) {
        return "[General]" + std::string(lineEnd) + "Last Task=2" + std::string(lineEnd) + ";" +
               std::string(fill, 'x') + std::string(lineEnd);
    };
    // What "Input filename=map.dat!" adds with its line end.
    constexpr size_t Added = 25;
    const size_t full = SettingsFileLimit - file(0, "\r\n").size() - Added;
    struct Case {
        const char* what;
        std::string before;
        std::string key;
        std::string value;
        SettingsSave::Outcome outcome;
    };
    const Case cases[] = {
        {"to the limit", file(full, "\r\n"), "Input filename", "map.dat!", SettingsSave::Outcome::Saved},
        {"one byte past it", file(full + 1, "\r\n"), "Input filename", "map.dat!", SettingsSave::Outcome::TooLarge},
        // The writer ends every line with CR LF, so a file of the limit with
        // LF alone grows even when a value keeps its length.
        {"lines ending in LF alone", file(SettingsFileLimit - file(0, "\n").size(), "\n"), "Last Task", "3",
         SettingsSave::Outcome::TooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_LE(c.before.size(), SettingsFileLimit);
        writeText(path, c.before);
        notes.clear();
        SettingsFile settings(path, keepNotes());
        const SettingsSave save = settings.writeString("General", c.key, c.value);
        EXPECT_EQ(save.outcome, c.outcome);
        EXPECT_TRUE(save.notStored.empty());
        if (c.outcome == SettingsSave::Outcome::Saved) {
            EXPECT_EQ(fs::file_size(path), SettingsFileLimit);
            EXPECT_EQ(settings.readString("General", c.key, ""), c.value);
            EXPECT_TRUE(notes.empty());
        } else {
            EXPECT_TRUE(readText(path) == c.before) << "the file was written";
            ASSERT_EQ(notes.size(), 1u);
            EXPECT_EQ(notes[0], path.string() + ": not written, since it would grow larger than 1 MiB");
            EXPECT_EQ(settings.readString("General", "Input filename", "none"), "none");
            EXPECT_EQ(settings.readInteger("General", "Last Task", -1), 2) << "the file can still be read";

            // Nor does a whole run's save grow it past the limit.
            const SettingsSave run = SaveRunSettings(settings, 1, "in.dat", "out.dat", TaskKind::Daubster,
                                                     defaultTaskOptions(TaskKind::Daubster));
            EXPECT_EQ(run.outcome, SettingsSave::Outcome::TooLarge);
            EXPECT_TRUE(readText(path) == c.before) << "the file was written";
        }
        EXPECT_EQ(folder.listing(), std::vector<std::string>{"rutmire.cfg"}) << "no temporary file is left";
    }
}

// With no place to write (no home folder), the values are read from where
// the place says and nothing is written anywhere.
TEST_F(SettingsFixture, WithNoPlaceToWriteNothingIsWritten)
{
    const fs::path beside = folder.path() / "beside.cfg";
    writeText(beside, "[General]\r\nLast Task=2\r\n");
    for (const fs::path& readFrom : {fs::path(), beside}) {
        SCOPED_TRACE(readFrom.string());
        SettingsFile settings(SettingsPlace{fs::path(), readFrom}, keepNotes());
        EXPECT_EQ(settings.readInteger("General", "Last Task", -1), readFrom.empty() ? -1 : 2);
        const SettingsSave save = SaveRunSettings(settings, 4, "in.dat", "out.dat", TaskKind::Daubster,
                                                  defaultTaskOptions(TaskKind::Daubster));
        EXPECT_EQ(save.outcome, SettingsSave::Outcome::NoPlace);
        EXPECT_EQ(settings.writeBool("General", "Show preview", false).outcome, SettingsSave::Outcome::NoPlace);
        EXPECT_EQ(settings.readInteger("General", "Last Task", -1), readFrom.empty() ? -1 : 2);
        EXPECT_EQ(readText(beside), "[General]\r\nLast Task=2\r\n");
        EXPECT_EQ(folder.listing(), std::vector<std::string>{"beside.cfg"});
        EXPECT_TRUE(notes.empty());
    }
}

// Whether `text` is a whole file as the writers below leave it: the shared
// section first, then each writer's section at most once, every line whole.
bool isWholeFile(const std::string& text, int writes)
{
    if (!text.starts_with("[Shared]\r\nkeep=me\r\n") || !text.ends_with("\r\n"))
        return false;
    int sections[2] = {0, 0};
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find("\r\n", at);
        const std::string_view line = std::string_view(text).substr(at, end - at);
        at = end + 2;
        if (line.empty() || line == "[Shared]" || line == "keep=me")
            continue;
        if (line == "[Writer0]" || line == "[Writer1]") {
            if (++sections[line[7] - '0'] > 1)
                return false;
            continue;
        }
        int count = 0;
        const std::string_view digits = line.substr(std::min<size_t>(line.size(), 6));
        const auto [next, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
        if (!line.starts_with("Count=") || ec != std::errc() || next != digits.data() + digits.size() ||
            count < 1 || count > writes)
            return false;
    }
    return true;
}

TEST_F(SettingsFixture, TwoWritersAtOnceLeaveOneWholeFileAndNoTemporaryFile)
{
    constexpr int Writes = 500;
    writeText(path, "[Shared]\r\nkeep=me\r\n");
    std::atomic<int> writing{2};
    std::atomic<int> ready{0};
    std::atomic<int> written{0};
    const auto writer = [&](int number) {
        SettingsFile settings(path);
        // Both start together, so that their writes overlap.
        ++ready;
        while (ready < 2)
            std::this_thread::yield();
        const std::string section = "Writer" + std::to_string(number);
        for (int n = 1; n <= Writes; ++n) {
            try {
                settings.writeInteger(section, "Count", n);
                ++written;
            } catch (const SettingsWriteError& e) {
#ifndef _WIN32
                ADD_FAILURE() << e.what();
#endif
                // Windows refuses to rename over a file that another thread
                // holds open; that write then fails whole.
            }
        }
        --writing;
    };
    std::thread first(writer, 0);
    std::thread second(writer, 1);
    do {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
#ifndef _WIN32
            ADD_FAILURE() << "the file was missing for a moment";
            break;
#else
            // Windows will not open a file while it is being renamed over.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
#endif
        }
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        if (!isWholeFile(text, Writes)) {
            ADD_FAILURE() << "not one whole file:\n" << text;
            break;
        }
#ifndef _WIN32
        const SettingsFile reader(path, keepNotes());
        EXPECT_EQ(reader.readString("Shared", "keep", ""), "me");
#else
        // Looks that hold the file open less often, so that writes get
        // through; a read that Windows refuses reads the defaults, and a
        // write built on it is refused in turn.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
#endif
    } while (writing > 0);
    first.join();
    second.join();

    EXPECT_GT(written, 0);
    EXPECT_TRUE(notes.empty()) << notes.front();
    const std::string text = readText(path);
    EXPECT_TRUE(isWholeFile(text, Writes)) << text;
    const SettingsFile settings(path);
#ifndef _WIN32
    // The last write of all is some writer's last one.
    EXPECT_EQ(std::max(settings.readInteger("Writer0", "Count", 0), settings.readInteger("Writer1", "Count", 0)),
              Writes);
#endif
    EXPECT_EQ(folder.listing(), std::vector<std::string>{"rutmire.cfg"}) << "no temporary file is left";
}

} // namespace
} // namespace rutmire::run
