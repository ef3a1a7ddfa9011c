/*
 * Exercises the storing of run settings in a text file of sections and keys: defaults, ranges, the
 * exact bytes written, where the file is placed, and what happens when it cannot be read or
 * written. The tests mostly put raw text in a temporary folder, load it through SettingsFile and
 * LoadTaskOptions, and compare the values or the bytes that a save leaves. Messages about
 * unreadable files gather in the fixture's notes, while failed writes arrive as
 * SettingsWriteError. Two tests use threads: one bounds the time a read may take, the other lets
 * two writers and a reader share one file.
 */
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

// The folder must stay declared before the path, because members are initialised in order and the
// path is built from the folder.
struct SettingsFixture : ::testing::Test {
    TempFolder folder;
    fs::path path = folder.path() / "rutmire.cfg";
    std::vector<std::string> notes;
    // The returned callback holds a pointer to this fixture and appends without a lock, so only
    // one thread may use it at a time.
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
    // The body runs inside a try block because an exception that leaves a thread's function ends
    // the whole program instead of failing one test.
    std::thread worker([&] {
        try {
            body();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "unexpected exception: " << e.what();
        }
        // Set after the catch, so that a body which threw also counts as ended and the wait below
        // stops at once.
        ended.set_value();
    });
    if (done.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        ADD_FAILURE() << "still waiting after 30 seconds";
        // Release is repeated every 50 ms because the body may block again: each further read of a
        // FIFO can need another writer. With an empty release this just waits for the body.
        while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
            if (release)
                release();
    }
    // The thread uses this function's locals by reference, and destroying a thread that was not
    // joined would terminate the program.
    worker.join();
}

// Asks for the effective user, since that is the one whose rights count when a file is opened.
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
    // Chance 77 and Density 61 are no task's default in the table below, so finding them in a
    // result shows that the value came from the base.
    base.chance = 77;
    base.grouping = 3;
    base.density = 61;
    // Only Hazemaker and Sylvanwright replace the base's Density, with 25; the others must hand
    // back 61 untouched.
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
    // Sliders go to the nearest end of their range: Chance 250 becomes 100, Grouping 0 becomes 1
    // and Density -3 becomes 0. A list has no nearest item, so Wind 6 selects nothing. Text that
    // is no number gives the task's default instead, 2 for Prefer and 25 for Density.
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
    // The whole text is compared, which fixes the order of sections and keys, the CRLF line ends
    // and the blank line between sections.
    EXPECT_EQ(readText(path), "[General]\r\nLast Task=1\r\nInput filename=C:\\maps\\in.dat\r\n"
                              "output filename=out.dat\r\n\r\n[Cragheaver]\r\nWater=0\r\n");
    EXPECT_FALSE(LoadTaskOptions(settings, TaskKind::Cragheaver, {}).mountWater);
    // Sections and keys are found in any letter case, though the file spells them differently.
    EXPECT_EQ(settings.readString("general", "INPUT FILENAME", ""), "C:\\maps\\in.dat");

    // A second save through the same object replaces the General values in place, leaves the
    // Cragheaver section alone and appends the new task's section after a blank line.
    SaveRunSettings(settings, 3, "a.dat", "b.dat", TaskKind::Hazemaker, defaultTaskOptions(TaskKind::Hazemaker));
    EXPECT_EQ(readText(path), "[General]\r\nLast Task=3\r\nInput filename=a.dat\r\noutput filename=b.dat\r\n\r\n"
                              "[Cragheaver]\r\nWater=0\r\n\r\n[Hazemaker]\r\nWind=0\r\nAdd=1\r\nExtra=0\r\n"
                              "Remove=0\r\nDespeckle=0\r\nDensity=25\r\nChance=10\r\nGrouping=4\r\n");
}

TEST_F(SettingsFixture, AnExistingKeyKeepsItsSpellingAndEverythingElseStays)
{
    // The input has bare LF line ends, spaces around an equals sign and a quoted value. Reading
    // drops the quotes, and a write turns every line end into CRLF but reformats only the line it
    // changes.
    writeText(path, "; written by hand\n[general]\nOutput filename = \"old.dat\"\nLast Task=2\n\n"
                    "[Other]\nkeep=me\nnot a key line\n");
    SettingsFile settings(path);
    EXPECT_EQ(settings.readString("General", "output filename", ""), "old.dat");
    settings.writeString("General", "output filename", "new.dat");
    // A new key goes to the end of its section, here after a line that is not a key at all.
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
    // Passing Flintscar's options as the base gives hazardous a true start, so the false result
    // must come from Sylvanwright's own default and not from the base or the other section.
    const tasks::TaskOptions sylvan = LoadTaskOptions(settings, TaskKind::Sylvanwright, flint);
    EXPECT_FALSE(sylvan.hazardous);
    EXPECT_FALSE(sylvan.impassable);
    EXPECT_TRUE(LoadTaskOptions(settings, TaskKind::Flintscar, {}).hazardous);
    EXPECT_FALSE(LoadTaskOptions(settings, TaskKind::Flintscar, {}).impassable);
}

TEST_F(SettingsFixture, AWriteThatFailsSaysWhereAndWritesNoMore)
{
    // A regular file where a folder is needed makes the write fail for every user, root included,
    // which permission bits would not.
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
    // Only the folder is created. The executable itself need not exist for a place to be chosen.
    std::filesystem::create_directories(executable.parent_path());
    // The name comes from the executable's: a missing extension is added and an existing one
    // replaced, with the letter case of the rest kept.
    EXPECT_EQ(settingsFileBeside(executable), folder.path() / "bin" / "rutmire.cfg");
    EXPECT_EQ(settingsFileBeside(folder.path() / "Rutmire.exe"), folder.path() / "Rutmire.cfg");
    const SettingsPlace beside = chooseSettingsFile(executable, folder.path() / "config");
    EXPECT_EQ(beside.file, folder.path() / "bin" / "rutmire.cfg");
    EXPECT_EQ(beside.readFrom, beside.file);

    // This folder does not exist, so nothing can be written there and the choice falls to the
    // configuration folder, which the test leaves for the call to create.
    const std::filesystem::path missingFolder = folder.path() / "gone" / "rutmire";
    const SettingsPlace own = chooseSettingsFile(missingFolder, folder.path() / "config");
    EXPECT_EQ(own.file, folder.path() / "config" / "rutmire.cfg");
    EXPECT_EQ(own.readFrom, own.file);
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "config"));
}

TEST_F(SettingsFixture, AMissingFileOrFolderGivesTheDefaultsWithoutANote)
{
    writeText(folder.path() / "a-file", "");
    // Three ways to be missing: no file, no folder, and a regular file standing where the folder
    // should be. The last gives a different system error but must count as missing too.
    const fs::path missing[] = {path, folder.path() / "gone" / "rutmire.cfg", folder.path() / "a-file" / "rutmire.cfg"};
    for (const fs::path& name : missing) {
        SCOPED_TRACE(name.string());
        const SettingsFile settings(name, keepNotes());
        EXPECT_EQ(settings.readInteger("General", "Last Task", -1), -1);
        EXPECT_EQ(settings.readString("General", "Input filename", "none"), "none");
    }
    // The streamed message is evaluated only when the expectation fails, so front() is not called
    // on an empty vector.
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
             // The padding alone has the length of the limit, so the lines before it push the file
             // over. Last Task=3 stands in the part that fits, which would expose a reader that
             // used a truncated file.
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
             // Replaces all permission bits, leaving the owner able to write but not to read. A
             // plain write would therefore succeed, and only the failed read can hold it back.
             fs::permissions(path, fs::perms::owner_write);
         },
         "Permission denied"},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.cause == "Permission denied" && runningAsRoot())
            continue; // root reads any file
        // The previous case may have left a folder or a FIFO under this name, so whatever stands
        // there goes first.
        fs::remove_all(path);
        c.make(path);
        // Type and size are taken before any access and compared afterwards, to show that the
        // refused write replaced nothing. Size is asked for regular files only, since file_size is
        // not meaningful for the others.
        const fs::file_type kind = fs::status(path).type();
        const uintmax_t size = kind == fs::file_type::regular ? fs::file_size(path) : 0;
        notes.clear();

        SettingsFile settings(path, keepNotes());
        // Runs on the worker thread of endsInTime, which joins it before the checks below. A
        // failed ASSERT here leaves only this lambda, not the test.
        const auto body = [&] {
            EXPECT_EQ(settings.readInteger("General", "Last Task", -1), -1);
            EXPECT_EQ(settings.readString("General", "Input filename", "none"), "none");
            EXPECT_EQ(LoadTaskOptions(settings, TaskKind::Daubster, {}).chance, 15);
            ASSERT_EQ(notes.size(), 1u) << "one note however often the file is read";
            EXPECT_EQ(notes[0], path.string() + ": " + c.cause + "; using the default settings");
            try {
                // Writing keeps the file's other lines, which needs them read first. After a
                // failed read the write must throw, or values such as kept.dat would be lost.
                settings.writeInteger("General", "Last Task", 4);
                ADD_FAILURE() << "written over a file that could not be read";
            } catch (const SettingsWriteError& e) {
                EXPECT_EQ(std::string(e.what()), "Unable to write to " + path.string());
            }
        };
#ifndef _WIN32
        const std::string fifo = path.string();
        endsInTime(body, [&fifo] {
            // Opening for reading and writing makes this side a writer too, which lets a reader
            // blocked in open go on, and O_NONBLOCK keeps the call from waiting itself.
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
        // Gives the owner full access again after the unreadable case. The error code overload
        // keeps a failure here from throwing out of the test.
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
    }
}

TEST_F(SettingsFixture, AFileOfTheLimitIsReadAndOneByteMoreIsNot)
{
    // Ends in a semicolon so that the padding is one long comment line. These 25 bytes are
    // subtracted from the padding below, which makes the file exactly the wanted size.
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
    // The UTF-8 byte order mark. Taken as part of the first line it would hide [General], so the
    // read would give -1 and the write would add a second General section.
    const std::string mark = "\xEF\xBB\xBF";
    writeText(path, mark + "[General]\r\nLast Task=2\r\n\r\n[Other]\r\nkeep=me\r\n");
    SettingsFile settings(path);
    EXPECT_EQ(settings.readInteger("General", "Last Task", -1), 2);
    settings.writeInteger("General", "Last Task", 5);
    EXPECT_EQ(readText(path), mark + "[General]\r\nLast Task=5\r\n\r\n[Other]\r\nkeep=me\r\n");
    EXPECT_EQ(settings.readInteger("General", "Last Task", -1), 5);
}

// Whether `text` is a whole file as the writers below leave it: the shared
// section first, then each writer's section at most once, every line whole.
bool isWholeFile(const std::string& text, int writes)
{
    if (!text.starts_with("[Shared]\r\nkeep=me\r\n") || !text.ends_with("\r\n"))
        return false;
    int sections[2] = {0, 0};
    for (size_t at = 0; at < text.size();) {
        // Always finds a line end, because the text is known to end in CRLF and each turn starts
        // just after one.
        const size_t end = text.find("\r\n", at);
        const std::string_view line = std::string_view(text).substr(at, end - at);
        at = end + 2;
        if (line.empty() || line == "[Shared]" || line == "keep=me")
            continue;
        if (line == "[Writer0]" || line == "[Writer1]") {
            // Character 7 of [Writer0] is the digit, which picks the counter. A second section of
            // the same writer means that two versions of the file were mixed.
            if (++sections[line[7] - '0'] > 1)
                return false;
            continue;
        }
        int count = 0;
        // Skips the six characters of Count=. The min keeps substr from throwing on a shorter
        // line, which the prefix test below then rejects.
        const std::string_view digits = line.substr(std::min<size_t>(line.size(), 6));
        const auto [next, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
        // The number must fill the rest of the line: Count=12 passes, while Count=1x stops early
        // and Count= gives an error. Values outside 1 to writes were not written by any writer.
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
        // Each writer has its own object, so the two share nothing but the file. No notes callback
        // is passed, which leaves the fixture's vector to the main thread.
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
        // Comes after the last write, so the reading loop below keeps looking for as long as
        // either writer is at work.
        --writing;
    };
    std::thread first(writer, 0);
    std::thread second(writer, 1);
    do {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
#ifndef _WIN32
            ADD_FAILURE() << "the file was missing for a moment";
            // Leaves only the loop. The threads must still be joined below, since they use this
            // test's locals.
            break;
#else
            // Windows will not open a file while it is being renamed over.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
#endif
        }
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Closed before the check so that the file is held open as briefly as possible while the
        // writers try to replace it.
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
