/*
 * Checks how a settings file of sections and keys is read, rewritten and kept whole. The fixture
 * supplies a scratch folder, a path in it and a list of notes. A test writes raw text to the path,
 * works on it through SettingsFile, then compares the bytes as well as the values read back; a
 * save writes CRLF line ends even where the input had LF. The last test runs two writers in
 * threads of their own while its own thread reads, and isWholeFile judges what it sees.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "test_files.h"
#include "platform/files.h"
#include "run/settings_file.h"
#include "support/settings_fixture.h"

namespace rutmire::run {
namespace {

using rutmire::testing::readText;
using rutmire::testing::SettingsFixture;
using rutmire::testing::writeText;

namespace fs = std::filesystem;

TEST_F(SettingsFixture, AnExistingKeyKeepsItsSpellingAndEverythingElseStays)
{
    writeText(path, "; written by hand\n[general]\nOutput filename = \"old.dat\"\nLast Task=2\n\n"
                    "[Other]\nkeep=me\nnot a key line\n");
    SettingsFile settings(path);
    EXPECT_EQ(settings.readString("General", "output filename", ""), "old.dat");
    settings.writeString("General", "output filename", "new.dat");
    settings.writeString("Other", "added", "1");
    // The changed line keeps the file's spelling of the key but loses the spaces and quotes, which
    // new.dat does not need. The new key goes to the end of [Other], after the line that is no
    // key.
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
    // Owner read and write alone is narrower than what a new file usually gets, so a save that
    // puts a new file in place without copying the mode fails the check below.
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

TEST_F(SettingsFixture, AMissingFileOrFolderGivesTheDefaultsWithoutANote)
{
    // An ordinary file stands where the third path needs a folder, so opening it fails in another
    // way than a name that is merely absent.
    writeText(folder.path() / "a-file", "");
    const fs::path missing[] = {path, folder.path() / "gone" / "rutmire.cfg", folder.path() / "a-file" / "rutmire.cfg"};
    for (const fs::path& name : missing) {
        SCOPED_TRACE(name.string());
        const SettingsFile settings(name, keepNotes());
        EXPECT_EQ(settings.readInteger("General", "Last Task", -1), -1);
        EXPECT_EQ(settings.readString("General", "Input filename", "none"), "none");
    }
    // The streamed part runs only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(notes.empty()) << notes.front();

    SettingsFile settings(path, keepNotes());
    settings.writeInteger("General", "Last Task", 3);
    EXPECT_EQ(readText(path), "[General]\r\nLast Task=3\r\n");
    EXPECT_TRUE(notes.empty());
}

TEST_F(SettingsFixture, AFileOfTheLimitIsReadAndOneByteMoreIsNot)
{
    // The semicolon opens a comment line, so the padding changes the size and not the values. The
    // start is 25 bytes, so the first case adds SettingsFileLimit - 25 of x.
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
    // If the mark were taken as part of the first line, that line would not begin with a bracket
    // and [General] would not be found.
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
    // A value with a blank at either end, a leading tab, the byte 0x1A or a matching pair of
    // quotes round it gets an extra pair of double quotes. Reading takes one pair off: without the
    // extra pair, "quoted" would come back as quoted. A lone or unclosed quote is no pair and
    // stays bare.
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

// The names are the program's own; a name that could not stand in its line
// as itself alone is not written either.
TEST_F(SettingsFixture, ANameNoLineCanHoldIsNotStored)
{
    struct Case {
        std::string section;
        std::string key;
    };
    // Bare line breaks would let a name add lines: the first would open [Other], and Chance=100
    // would become a setting of its own. The last name is given its length of 7, since a plain
    // literal would end at the zero byte and leave the valid name Cha.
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
        // Stops here on failure, because the next checks index the first entry.
        ASSERT_EQ(save.notStored.size(), 1u);
        EXPECT_EQ(save.notStored[0].section, c.section);
        EXPECT_EQ(save.notStored[0].key, c.key);
        EXPECT_EQ(readText(path), before);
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
        // The text is known to end in CRLF and at stands at the start of a line, so the search
        // finds an end and at moves past it.
        const size_t end = text.find("\r\n", at);
        const std::string_view line = std::string_view(text).substr(at, end - at);
        at = end + 2;
        if (line.empty() || line == "[Shared]" || line == "keep=me")
            continue;
        if (line == "[Writer0]" || line == "[Writer1]") {
            // Index 7 is the digit: [Writer1] gives 1. A second header for the same writer means
            // that its section was added twice.
            if (++sections[line[7] - '0'] > 1)
                return false;
            continue;
        }
        int count = 0;
        // Count= has 6 characters. The min keeps substr from throwing on a shorter line, whose
        // prefix check then fails.
        const std::string_view digits = line.substr(std::min<size_t>(line.size(), 6));
        const auto [next, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
        // The digits must reach the end of the line, so 12x and a bare Count= are refused, as are
        // 0 and numbers above writes.
        if (!line.starts_with("Count=") || ec != std::errc() || next != digits.data() + digits.size() || count < 1 ||
            count > writes)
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
            // Leaves the loop rather than the test, because both threads must still be joined:
            // destroying a joinable std::thread ends the program.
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
        // The writers take no notes, so the list is filled from this thread alone and needs no
        // lock.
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
    // The check below asks for 500 in the larger count alone: a write can put back the other
    // writer's section as it read it earlier, so one section may lag.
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
