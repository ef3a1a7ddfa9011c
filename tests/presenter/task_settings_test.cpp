// The task options as the window keeps them in the settings file: each task
// loads its own section's keys with their defaults, brought into range as
// they enter; a run saves "General" and the task's section in one write, under
// the settings file's rules (what no line can hold, a file too large, one that
// cannot be read, no place to write).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "run/settings_file.h"
#include "run/task_options.h"
#include "support/file_bytes.h"
#include "support/settings_fixture.h"
#include "window/task_settings.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace rutmire::window {
namespace {

using run::defaultTaskOptions;
using run::SettingsFile;
using run::SettingsFileLimit;
using run::SettingsPlace;
using run::SettingsSave;
using run::SettingsWriteError;
using rutmire::testing::readText;
using rutmire::testing::SettingsFixture;
using rutmire::testing::writeText;
using tasks::TaskKind;

namespace fs = std::filesystem;

// Runs `body` on a thread of its own and fails the test when it has not
// ended within half a minute; `release` then frees it (a reader held in a
// FIFO's open goes on once a writer opens it), so that the test ends anyway.
void endsInTime(const std::function<void()>& body, const std::function<void()>& release)
{
    // std::thread has no join with a time limit, so the promise carries the news that the body has
    // ended and the future can be waited on for a while.
    std::promise<void> ended;
    std::future<void> done = ended.get_future();
    std::thread worker([&] {
        // An exception that leaves a thread's function ends the whole test program through
        // std::terminate. Caught here it is one failure, and the promise is still kept afterwards.
        try {
            body();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "unexpected exception: " << e.what();
        }
        ended.set_value();
    });
    if (done.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        ADD_FAILURE() << "still waiting after 30 seconds";
        // The release is called again every 50 ms, not once, because the body may open the file
        // several times and get held each time. With an empty release the loop only goes on
        // waiting.
        while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
            if (release)
                release();
    }
    // The body holds references to the caller's locals, so the thread must have ended before this
    // returns. Destroying a thread that was not joined would also end the program.
    worker.join();
}

// Permission bits do not stop root from reading, so a case that relies on them proves nothing
// there. The effective user counts, since that is the one the system checks on opening.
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
    // 77 and 61 are no task's default in the table below, so finding them after a load shows that
    // the task left the base's value alone. Only Hazemaker and Sylvanwright load a Density, which
    // is why 61 becomes 25 for those two.
    base.chance = 77;
    base.grouping = 3;
    base.density = 61;
    const Case cases[] = {
        {TaskKind::Axlebreaker, 50, 4, 61},  {TaskKind::Cragheaver, 77, 3, 61}, {TaskKind::Daubster, 15, 2, 61},
        {TaskKind::Flintscar, 50, 3, 61},    {TaskKind::Hazemaker, 10, 4, 25},  {TaskKind::Morassifier, 50, 3, 61},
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
    // The same option has a different default for each task: Hazardous is off for Sylvanwright and
    // on for Flintscar, with the same empty base and no stored value.
    EXPECT_TRUE(LoadTaskOptions(settings, TaskKind::Flintscar, {}).hazardous);
    EXPECT_EQ(LoadTaskOptions(settings, TaskKind::Hazemaker, {}).wind, 0);
}

TEST_F(SettingsFixture, StoredValuesAreClampedAndListsOutOfRangeSelectNothing)
{
    // Three rules meet here. A number out of range goes to the nearest bound (250 to 100, 0 to 1,
    // -3 to 0). A list position has no sensible neighbour, so Wind=6 selects nothing. Text that is
    // no number counts as absent and gives the default (2 for Prefer, 25 for Density).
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
    // The whole text is compared, so the order of the keys, the empty line between sections, the
    // CR LF line ends and the spelling "output filename" are all fixed by this test.
    EXPECT_EQ(readText(path), "[General]\r\nLast Task=1\r\nInput filename=C:\\maps\\in.dat\r\n"
                              "output filename=out.dat\r\n\r\n[Cragheaver]\r\nWater=0\r\n");
    EXPECT_FALSE(LoadTaskOptions(settings, TaskKind::Cragheaver, {}).mountWater);
    // Section and key names are found whatever their letter case: the file holds "General" and
    // "Input filename".
    EXPECT_EQ(settings.readString("general", "INPUT FILENAME", ""), "C:\\maps\\in.dat");

    // The second run replaces the three values of "General" where they stand, leaves the section
    // of the other task as it was and adds its own section at the end.
    SaveRunSettings(settings, 3, "a.dat", "b.dat", TaskKind::Hazemaker, defaultTaskOptions(TaskKind::Hazemaker));
    EXPECT_EQ(readText(path), "[General]\r\nLast Task=3\r\nInput filename=a.dat\r\noutput filename=b.dat\r\n\r\n"
                              "[Cragheaver]\r\nWater=0\r\n\r\n[Hazemaker]\r\nWind=0\r\nAdd=1\r\nExtra=0\r\n"
                              "Remove=0\r\nDespeckle=0\r\nDensity=25\r\nChance=10\r\nGrouping=4\r\n");
}

TEST_F(SettingsFixture, FlintscarAndSylvanwrightKeepSeparateValues)
{
    SettingsFile settings(path);
    tasks::TaskOptions flint = defaultTaskOptions(TaskKind::Flintscar);
    flint.hazardous = true;
    flint.impassable = false;
    SaveRunSettings(settings, 3, "a", "b", TaskKind::Flintscar, flint);
    // The base handed in has hazardous set, so reading false below shows that Sylvanwright's own
    // default replaced it and that the value stored under Flintscar was not taken.
    const tasks::TaskOptions sylvan = LoadTaskOptions(settings, TaskKind::Sylvanwright, flint);
    EXPECT_FALSE(sylvan.hazardous);
    EXPECT_FALSE(sylvan.impassable);
    EXPECT_TRUE(LoadTaskOptions(settings, TaskKind::Flintscar, {}).hazardous);
    EXPECT_FALSE(LoadTaskOptions(settings, TaskKind::Flintscar, {}).impassable);
}

TEST_F(SettingsFixture, AWriteThatFailsSaysWhereAndWritesNoMore)
{
    // A regular file stands where the settings folder would have to be, so nothing can be created
    // below it. Unlike a removed write permission, this stops root as well.
    writeText(folder.path() / "a-file", "");
    const std::filesystem::path unwritable = folder.path() / "a-file" / "rutmire.cfg";
    SettingsFile settings(unwritable);
    try {
        SaveRunSettings(settings, 0, "a", "b", TaskKind::Axlebreaker, defaultTaskOptions(TaskKind::Axlebreaker));
        // Reached only if nothing was thrown. The handler names one type, so an exception of
        // another type is not mistaken for the expected one.
        FAIL() << "the write should have failed";
    } catch (const SettingsWriteError& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + unwritable.string());
    }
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
             // The keys come first and are well formed, so a reader that took just the part up to
             // the limit would find Last Task=3. The test expects -1: a file too large is not used
             // in part.
             writeText(path, "[General]\r\nLast Task=3\r\nInput filename=kept.dat\r\n;" +
                                 std::string(SettingsFileLimit, 'x') + "\r\n");
         },
         "it is larger than 1 MiB"},
        {"a folder", [](const fs::path& path) { fs::create_directory(path); }, platform::FolderCause},
#ifndef _WIN32
        {"a FIFO", [](const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, platform::NotRegularCause},
        {"not readable",
         [](const fs::path& path) {
             writeText(path, "[General]\r\nLast Task=3\r\n");
             // This replaces all permission bits, leaving the owner write without read. The file
             // itself could still be written, so the refused write below follows from the failed
             // read and not from a missing write permission.
             fs::permissions(path, fs::perms::owner_write);
         },
         "Permission denied"},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.cause == "Permission denied" && runningAsRoot())
            continue; // root reads any file
        // Each case leaves something else at the same path: a file, a folder or a FIFO. remove_all
        // clears any of them and does not mind when nothing is there.
        fs::remove_all(path);
        c.make(path);
        // Type and size are taken before the settings file is used, to compare afterwards. Asking
        // for the status does not open the path, so a FIFO cannot hold the test here; a size is
        // asked only of a regular file.
        const fs::file_type kind = fs::status(path).type();
        const uintmax_t size = kind == fs::file_type::regular ? fs::file_size(path) : 0;
        notes.clear();

        SettingsFile settings(path, keepNotes());
        const auto body = [&] {
            EXPECT_EQ(settings.readInteger("General", "Last Task", -1), -1);
            EXPECT_EQ(settings.readString("General", "Input filename", "none"), "none");
            EXPECT_EQ(LoadTaskOptions(settings, TaskKind::Daubster, {}).chance, 15);
            // On a failure the ASSERT returns from this lambda alone, which keeps notes[0] from
            // being read in an empty list. The checks after endsInTime still run.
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
            // Opened for reading and writing without blocking, a FIFO on Linux opens at once and
            // counts as having a writer, which frees a reader stuck in its open. Write-only
            // without blocking would fail while no reader is there. For the folder case the open
            // fails and gives -1, hence the check.
            const int fd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        });
#else
        endsInTime(body, {});
#endif
        // A write that replaced the path with a new file would turn the folder or the FIFO into a
        // regular file, so the type must be what it was.
        EXPECT_EQ(fs::status(path).type(), kind);
        if (kind == fs::file_type::regular) {
            EXPECT_EQ(fs::file_size(path), size);
        }
        EXPECT_EQ(folder.listing(), std::vector<std::string>{"rutmire.cfg"}) << "no temporary file is left";
        std::error_code ec;
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
    }
}

// A value with a line break would put lines of its own into the file, which
// read back as other keys and sections; a zero byte ends the text for other
// readers. Such a value is not stored and its key keeps what it held; the
// other values of the same write are stored.
TEST_F(SettingsFixture, AValueNoLineCanHoldIsNotStoredAndTheOldValueStays)
{
    // The breaks are LF, CR LF, CR alone and an LF at the very end; then a zero byte inside the
    // text and one by itself. The lengths 8 and 1 are given because a string made from a plain
    // literal would stop at the zero byte, leaving "map" and an empty text.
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
        // The outcome is Saved although the only value was refused. A caller learns of the refusal
        // from notStored, so checking the outcome alone is not enough.
        const SettingsSave one = settings.writeString("General", "Input filename", value);
        EXPECT_EQ(one.outcome, SettingsSave::Outcome::Saved);
        ASSERT_EQ(one.notStored.size(), 1u);
        EXPECT_EQ(one.notStored[0].section, "General");
        EXPECT_EQ(one.notStored[0].key, "Input filename");
        EXPECT_EQ(readText(path), before);

        tasks::TaskOptions options = defaultTaskOptions(TaskKind::Daubster);
        // 40 is neither Daubster's default of 15 nor the 100 inside the values above, so reading
        // 40 back shows that this save stored it and that no smuggled line took its place.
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
        // Each line ends in CR LF, so equal counts mean that no single CR or LF from a value got
        // into the file.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), std::count(text.begin(), text.end(), '\n'));
        EXPECT_EQ(text.find("map"), std::string::npos) << text;
        // A refused value is reported through the returned SettingsSave and leaves no note.
        EXPECT_TRUE(notes.empty());
    }
}

// The file may grow up to the limit and not past it: a write that would take
// it past stays unmade, so that the file can still be read.
TEST_F(SettingsFixture, AWriteThatWouldGrowTheFilePastTheLimitIsNotMade)
{
    // A comment line of `fill` bytes after "[General]" and "Last Task=2".
    const auto file = [](size_t fill, std::string_view lineEnd) {
        // With no fill and CR LF this is 9 + 2 + 11 + 2 + 1 + 2 = 27 bytes; with LF alone it is
        // 24.
        return "[General]" + std::string(lineEnd) + "Last Task=2" + std::string(lineEnd) + ";" +
               std::string(fill, 'x') + std::string(lineEnd);
    };
    // What "Input filename=map.dat!" adds with its line end.
    constexpr size_t Added = 25;
    // The file before the write is then the limit less 25 bytes: 27 of frame and the rest fill.
    // The new line of 14 + 1 + 8 + 2 = 25 bytes brings it to the limit exactly, and one more byte
    // of fill takes it past.
    const size_t full = SettingsFileLimit - file(0, "\r\n").size() - Added;
    struct Case {
        const char* what;
        std::string before;
        std::string key;
        std::string value;
        SettingsSave::Outcome outcome;
    };
    // In the last case the file is exactly at the limit with three lines ending in LF. Writing it
    // again with CR LF adds three bytes, though "3" is as long as the "2" it replaces.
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
        // A file already past the limit could not be read, and the write would fail for that
        // reason instead of for its growth.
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
            // Compared inside EXPECT_TRUE, since EXPECT_EQ would print both texts, about 1 MiB
            // each, when they differ.
            EXPECT_TRUE(readText(path) == c.before) << "the file was written";
            ASSERT_EQ(notes.size(), 1u);
            EXPECT_EQ(notes[0], path.string() + ": not written, since it would grow larger than 1 MiB");
            EXPECT_EQ(settings.readString("General", "Input filename", "none"), "none");
            // Last Task is still 2 even in the case that tried to write 3: a refused value is not
            // kept in memory and handed out as if it were stored.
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
    // An empty path stands for no file to read, which gives the caller's default of -1. The second
    // turn reads 2 from the file beside.
    for (const fs::path& readFrom : {fs::path(), beside}) {
        SCOPED_TRACE(readFrom.string());
        SettingsFile settings(SettingsPlace{fs::path(), readFrom}, keepNotes());
        EXPECT_EQ(settings.readInteger("General", "Last Task", -1), readFrom.empty() ? -1 : 2);
        const SettingsSave save = SaveRunSettings(settings, 4, "in.dat", "out.dat", TaskKind::Daubster,
                                                  defaultTaskOptions(TaskKind::Daubster));
        // Having no place is an outcome to be returned: unlike a write that fails, it throws
        // nothing, and it leaves no note either.
        EXPECT_EQ(save.outcome, SettingsSave::Outcome::NoPlace);
        EXPECT_EQ(settings.writeBool("General", "Show preview", false).outcome, SettingsSave::Outcome::NoPlace);
        // The run tried to save 4, yet the value read is the same as before it, so an unwritten
        // value does not live on in the object.
        EXPECT_EQ(settings.readInteger("General", "Last Task", -1), readFrom.empty() ? -1 : 2);
        EXPECT_EQ(readText(beside), "[General]\r\nLast Task=2\r\n");
        EXPECT_EQ(folder.listing(), std::vector<std::string>{"beside.cfg"});
        EXPECT_TRUE(notes.empty());
    }
}

} // namespace
} // namespace rutmire::window
