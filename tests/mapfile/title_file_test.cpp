// The title file beside each map: its name, its 200 bytes, reading its first
// line back, and the 8-bit code page of the title.
#include "mapfile/title_file.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <sys/stat.h>
#else
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#include "platform/code_page.h"

namespace rutmire::mapfile {
namespace {

namespace fs = std::filesystem;

TEST(TitleFileNameTest, ReplacesOrAppendsTheExtension)
{
    // The last dot of the file name starts the extension, which is replaced by a lower-case .cmt
    // whatever its case was; without a dot .cmt is appended. Dots in folder names do not count,
    // and a backslash ends a folder on every system, so "C:\\my.maps\\out" keeps its folder on
    // Linux too. A name that begins with its dot is treated as all extension: "D:.maps" becomes
    // "D:.cmt".
    struct Case {
        const char* map;
        const char* title;
    } cases[] = {
        {"C:\\maps\\out.dat", "C:\\maps\\out.cmt"},
        {"C:\\my.maps\\out", "C:\\my.maps\\out.cmt"},
        {"C:\\my.maps\\out.DAT", "C:\\my.maps\\out.cmt"},
        {"pzmap001.dat", "pzmap001.cmt"},
        {"a.b.dat", "a.b.cmt"},
        {"out.", "out.cmt"},
        {"out", "out.cmt"},
        {"C:out.dat", "C:out.cmt"},
        {"D:.maps", "D:.cmt"},
        {"/home/designer/maps.d/out", "/home/designer/maps.d/out.cmt"},
        {"samples/pzmap001.dat", "samples/pzmap001.cmt"},
        {"", ".cmt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.map);
        EXPECT_EQ(TitleFileName(c.map), c.title);
    }
}

TEST(TitleBufferTest, TitleThenZerosWithAtLeastOneZero)
{
    struct Case {
        const char* name;
        std::string title;
        // How many characters reach the buffer: the length of the title, but at most 199, since
        // byte 200 is kept for the closing zero. The title of 250 characters keeps its 125 a's and
        // the first 74 b's, which shows that the end is cut and not the start.
        size_t kept;
    } cases[] = {
        {"abc", "abc", 3},
        {"empty", "", 0},
        {"198 characters", std::string(198, 'x'), 198},
        {"199 characters", std::string(199, 'y'), 199},
        {"200 characters", std::string(200, 'z'), 199},
        {"250 characters", std::string(125, 'a') + std::string(125, 'b'), 199},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TitleBuffer buffer = makeTitleBuffer(c.title);
        ASSERT_EQ(buffer.size(), 200u);
        for (size_t i = 0; i < buffer.size(); ++i) {
            // The index stays inside the title because kept does not exceed its length; from there
            // on the buffer must be zero.
            const uint8_t expected = i < c.kept ? static_cast<uint8_t>(c.title[i]) : 0;
            ASSERT_EQ(buffer[i], expected) << "byte " << i;
        }
    }
    const TitleBuffer abc = makeTitleBuffer("abc");
    EXPECT_EQ(abc[0], 0x61);
    EXPECT_EQ(abc[1], 0x62);
    EXPECT_EQ(abc[2], 0x63);
}

TEST(TitleFromFileBytesTest, FirstLineUpToTheFirstZero)
{
    using namespace std::string_literals;
    // The title ends at the first carriage return, byte 26 or zero byte, or at the end of the
    // data. A line feed ends nothing by itself, so it can be part of a title.
    struct Case {
        const char* name;
        // A std::string, because the rows contain zero bytes. With the s suffix "ab\0cd\r\n" keeps
        // what follows the zero; as a plain literal it would end there.
        std::string bytes;
        std::string title;
    } cases[] = {
        {"empty file", "", ""},
        {"carriage return and line feed", "Bocage12\r\nsecond line\r\n", "Bocage12"},
        {"carriage return alone", "Bocage12\rrest", "Bocage12"},
        {"byte 26",
         "Bocage12\x1A"
         "more text",
         "Bocage12"},
        {"line feed alone does not end the line", "ab\ncd\r\nef", "ab\ncd"},
        {"written by the system", "Kursk"s + std::string(195, '\0'), "Kursk"},
        {"zero bytes inside the line", "ab\0cd\r\n"s, "ab"},
        {"no line end", "Whole file", "Whole file"},
        {"line starts with a carriage return", "\r\nTitle", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(titleFromFileBytes(c.bytes), c.title);
    }
}

TEST(TitleCodePageTest, ConvertsBetweenUtf8AndWindows1252)
{
    // Some literals are split after an escape because \x takes in as many hex digits as follow:
    // "\xFC" joined to "d" would be read as one number.
    struct Case {
        const char* name;
        std::string utf8;
        std::string bytes;
    } cases[] = {
        {"ascii", "Road to Arnhem", "Road to Arnhem"},
        {"euro sign", "\u20AC", "\x80"},
        {"latin letters", "S\u00FCd \u00C4 \u00E9 \u00FF",
         "S\xFC"
         "d \xC4 \xE9 \xFF"},
        {"no-break space", "\u00A0", "\xA0"},
        {"letters of the 0x80 row", "\u0160\u0153\u017E\u0178", "\x8A\x9C\x9E\x9F"},
        {"punctuation of the 0x80 row", "\u2013\u2014\u2018\u2019\u201C\u201D\u2026\u2122",
         "\x96\x97\x91\x92\x93\x94\x85\x99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf8ToTitleCodePage(c.utf8, platform::Windows1252), c.bytes);
        // Each row is also converted back, so only characters that the code page really has belong
        // in this table.
        EXPECT_EQ(titleCodePageToUtf8(c.bytes, platform::Windows1252), c.utf8);
    }
}

TEST(TitleCodePageTest, UnmappableOrMalformedBecomesQuestionMark)
{
    // A rejected sequence gives one question mark, not one per byte: 0xC0, 0x80 is a single '?'. A
    // byte that does not continue the sequence is kept, so the '(' after 0xC3 survives. The
    // overlong row 0xE0, 0x81, 0x81 would decode to 65, the letter A, but is refused since that
    // letter has a one-byte form. The surrogate row is U+D800, and the row after it U+110000.
    struct Case {
        const char* name;
        std::string utf8;
        std::string bytes;
    } cases[] = {
        {"CJK character", "a\u4E2Db", "a?b"},
        {"outside the basic plane", "a\U0001F600b", "a?b"},
        {"latin letter beyond the code page", "\u0100", "?"},
        {"lone continuation byte",
         "a\x80"
         "b",
         "a?b"},
        {"sequence cut short", "a\xC3", "a?"},
        {"sequence broken by ascii", "a\xC3(b", "a?(b"},
        {"overlong zero",
         "a\xC0\x80"
         "b",
         "a?b"},
        {"overlong letter", "\xE0\x81\x81", "?"},
        {"surrogate half", "\xED\xA0\x80", "?"},
        {"beyond the last code point", "\xF4\x90\x80\x80", "?"},
        {"invalid lead byte",
         "\xFF"
         "a",
         "?a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf8ToTitleCodePage(c.utf8, platform::Windows1252), c.bytes);
    }
}

// Windows-1252 assigns no character to 0x81, 0x8D, 0x8F, 0x90 and 0x9D. These must still map to
// something that maps back, or a title holding them would change when read and saved.
TEST(TitleCodePageTest, EveryByteSurvivesTheRoundTrip)
{
    // The counter is an int because a uint8_t could not reach 256 and the loop would not end.
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        EXPECT_EQ(utf8ToTitleCodePage(titleCodePageToUtf8(byte, platform::Windows1252), platform::Windows1252), byte)
            << "byte " << b;
    }
}

// Another single-byte code page goes through the system's tables on
// Windows; elsewhere there are none, and Windows-1252's rule holds.
TEST(TitleCodePageTest, OtherCodePagesThroughTheSystem)
{
    struct Case {
        const char* name;
        // Outside Windows the number makes no difference to the result; the row there uses a
        // letter that is 0xF3 in both 1250 and 1252.
        unsigned codePage;
        std::string utf8;
        std::string bytes;
    } cases[] = {
#if defined(_WIN32)
        {"Polish", 1250, "Za\u017C\u00F3\u0142\u0107 g\u0119\u015Bl\u0105", "Za\xBF\xF3\xB3\xE6 g\xEA\x9Cl\xB9"},
        {"Russian", 1251, "\u0411\u043E\u0439 \u0437\u0430 \u041A\u0438\u0435\u0432",
         "\xC1\xEE\xE9 \xE7\xE0 \xCA\xE8\xE5\xE2"},
        {"Greek", 1253, "\u039C\u03AC\u03C7\u03B7", "\xCC\xDC\xF7\xE7"},
#else
        {"Polish letters in Windows-1252", 1250, "\u00F3", "\xF3"},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf8ToTitleCodePage(c.utf8, c.codePage), c.bytes);
        EXPECT_EQ(titleCodePageToUtf8(c.bytes, c.codePage), c.utf8);
    }
#if defined(_WIN32)
    // No look-alike: a letter the code page lacks is '?', as is malformed UTF-8.
    EXPECT_EQ(utf8ToTitleCodePage("\u0416 \u00F6", 1250), "? \xF6");
    // Windows conversions can fall back to a similar letter, here a plain L and o. Both letters
    // are missing from 1251, so each has to become '?'.
    EXPECT_EQ(utf8ToTitleCodePage("\u0141\u00F6", 1251), "??");
    EXPECT_EQ(utf8ToTitleCodePage("a\xC3(b", 1251), "a?(b");
#endif
}

// A title is stored in the code page the game reads on this system. .ci/wine
// runs this under Wine in Polish, Russian and Japanese locales as well.
TEST(TitleCodePageTest, TitlesAreStoredInTheSystemsCodePage)
{
#if defined(_WIN32)
    const unsigned ansi = GetACP();
#else
    // Zero picks the last row of the table, which expects Windows-1252.
    const unsigned ansi = 0; // no ANSI code page
#endif
    // The first column is what the system reports and the second what titles use. They differ
    // where a character can take several bytes, as in 65001 and 932, and where there is no ANSI
    // code page.
    struct Case {
        unsigned ansi;
        unsigned titleCodePage;
        std::string utf8;
        std::string bytes;
    } cases[] = {
        {1250, 1250, "\u0141\u00F3d\u017A", "\xA3\xF3\x64\x9F"},
        {1251, 1251, "\u0411\u043E\u0439", "\xC1\xEE\xE9"},
        {1252, 1252, "K\u00F6ln \u20AC", "K\xF6ln \x80"},
        // More than one byte a character: Windows-1252 stays the rule.
        {65001, 1252, "K\u00F6ln \u20AC", "K\xF6ln \x80"},
        {932, 1252, "K\u00F6ln \u20AC", "K\xF6ln \x80"},
        {0, 1252, "K\u00F6ln \u20AC", "K\xF6ln \x80"},
    };
    // Where the caller knows which code page the system should have.
    if (const char* expected = std::getenv("RUTMIRE_EXPECTED_ANSI_CODE_PAGE"); expected && *expected) {
        // Stops a run whose locale did not take effect; otherwise it would pass on another row, or
        // be skipped, without testing the intended code page. An unset or empty variable leaves
        // this check out.
        ASSERT_EQ(std::to_string(ansi), expected);
    }
    // Stays null when the table has no row for this system. The test is then skipped, not failed,
    // as the expected bytes are unknown.
    const Case* found = nullptr;
    for (const Case& c : cases)
        if (c.ansi == ansi)
            found = &c;
    if (!found)
        GTEST_SKIP() << "no case for the ANSI code page " << ansi;
    EXPECT_EQ(platform::titleCodePage(), found->titleCodePage);
    // Called without a code page, both conversions must settle on the one that titleCodePage
    // reports, so that writing and reading agree.
    EXPECT_EQ(utf8ToTitleCodePage(found->utf8), found->bytes);
    EXPECT_EQ(titleCodePageToUtf8(found->bytes), found->utf8);
}

// Gives each test a temporary folder of its own, so a title file left by one test cannot be found
// by the next.
class ReadTitleFileTest : public ::testing::Test {
protected:
    // Only the name matters: the tests create no map file at this path, and ReadTitleFile works
    // out the neighbouring .cmt from it.
    fs::path map() const { return m_dir / "pzmap001.dat"; }
    void writeTitleFile(const std::string& bytes) const
    {
        // Binary mode keeps the bytes as given. In text mode Windows would write each line feed as
        // two bytes, which would change the line ends under test and the file size. The stream
        // closes on return, so the file is complete before it is read or resized.
        std::ofstream out(m_dir / "pzmap001.cmt", std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // Built from the iterator range so that the zeros after the title are written too and the file
    // has the full 200 bytes.
    void writeTitleFile(const TitleBuffer& buffer) const { writeTitleFile(std::string(buffer.begin(), buffer.end())); }

    // Must be declared before m_dir, which is initialized from it; members are initialized in the
    // order of declaration.
    rutmire::testing::TempFolder m_temp{"rutmire-title"};
    fs::path m_dir = m_temp.path();
};

// No value means there is no title to read, which callers can tell from a file with an empty
// title.
TEST_F(ReadTitleFileTest, MissingFileGivesNothing) { EXPECT_EQ(ReadTitleFile(map()), std::nullopt); }

TEST_F(ReadTitleFileTest, AnythingButARegularFileGivesNothingAndSaysWhy)
{
    struct Case {
        const char* what;
        // Creates the object under test at the path of the title file.
        std::function<void(const fs::path&)> make;
        const char* cause;
    };
    std::vector<Case> cases
    {
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }, "it is a folder, not a file"},
#if !defined(_WIN32)
            // Neither may block or fill the memory: a pipe has no writer, and
            // /dev/zero never ends.
            {"a pipe", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, "not a regular file"},
            {"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
             "not a regular file"},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears away what the previous row made. For a link this removes the link itself and not
        // what it points to.
        fs::remove_all(m_dir / "pzmap001.cmt");
        c.make(m_dir / "pzmap001.cmt");
        std::string note;
        EXPECT_EQ(ReadTitleFile(map(), &note), std::nullopt);
        // The note is checked for the file name and the cause only, so the wording around them may
        // change.
        EXPECT_NE(note.find("pzmap001.cmt"), std::string::npos) << note;
        EXPECT_NE(note.find(c.cause), std::string::npos) << note;
    }
    // A missing title file is the common case and needs no note.
    fs::remove_all(m_dir / "pzmap001.cmt");
    // A fresh string, so that a note from the loop above cannot be mistaken for one about the
    // missing file.
    std::string note;
    EXPECT_EQ(ReadTitleFile(map(), &note), std::nullopt);
    EXPECT_EQ(note, "");
}

TEST_F(ReadTitleFileTest, AHugeFileIsReadOnlyAsFarAsATitleCanUse)
{
    // The first line runs past what is read; later bytes are never read.
    writeTitleFile(std::string(TitleReadLimit + 100, 'T'));
    // Growing the file fills it with zeros, and the first of them lies 100 bytes beyond the limit.
    // If reading went further, the title would be those 100 characters longer and the comparison
    // below would fail.
    fs::resize_file(m_dir / "pzmap001.cmt", 64 * 1024 * 1024);
    EXPECT_EQ(ReadTitleFile(map()), std::string(TitleReadLimit, 'T'));
}

TEST_F(ReadTitleFileTest, EmptyFileGivesAnEmptyTitle)
{
    writeTitleFile(std::string());
    // An empty string and not std::nullopt: the file exists, it just holds no title.
    EXPECT_EQ(ReadTitleFile(map()), std::string());
}

TEST_F(ReadTitleFileTest, FirstLineOfATextFile)
{
    writeTitleFile("Bocage12\r\nA second line\r\n");
    EXPECT_EQ(ReadTitleFile(map()), "Bocage12");
}

TEST_F(ReadTitleFileTest, TitleWrittenBySystemReadsBack)
{
    // Covers the empty title, characters that take several bytes in UTF-8 but one in Windows-1252,
    // and 199 characters, the longest title that still leaves room for the closing zero.
    const std::string titles[] = {"", "abc", "Kursk \u2013 S\u00FCd \u20AC5", std::string(199, 'w')};
    for (const std::string& title : titles) {
        SCOPED_TRACE(title);
        // The conversion comes before the buffer because the limit of 199 counts code page bytes.
        // Cutting the UTF-8 text first could split a character and would shorten titles that fit.
        writeTitleFile(makeTitleBuffer(utf8ToTitleCodePage(title)));
        // The size does not depend on the title; even an empty one fills 200 bytes with zeros.
        ASSERT_EQ(fs::file_size(m_dir / "pzmap001.cmt"), 200u);
        EXPECT_EQ(ReadTitleFile(map()), title);
    }
}

TEST_F(ReadTitleFileTest, LongTitleIsCutTo199OnTheWayOut)
{
    const std::string longTitle(250, 'L');
    writeTitleFile(longTitle);
    const std::optional<std::string> read = ReadTitleFile(map());
    // Fatal, since the value is dereferenced below. The file has no line end, so its 250
    // characters are one line.
    ASSERT_EQ(read, longTitle); // reading does not cut
    const TitleBuffer out = makeTitleBuffer(utf8ToTitleCodePage(*read));
    EXPECT_EQ(std::string(out.begin(), out.begin() + 199), std::string(199, 'L'));
    // The last byte stays zero even when the title is too long, so a reader that looks for a zero
    // finds one within the 200 bytes.
    EXPECT_EQ(out[199], 0);
}

TEST_F(ReadTitleFileTest, CodePageTitleIsReadAsUtf8)
{
    // Byte 0x80 is the euro sign and 0xFC the letter ü in Windows-1252. In the result they take
    // three bytes and two, so a title that was read can be longer than its line in the file.
    writeTitleFile("\x80 100 S\xFC"
                   "d\r\n");
    EXPECT_EQ(ReadTitleFile(map()), "\u20AC 100 S\u00FC"
                                    "d");
}

} // namespace
} // namespace rutmire::mapfile
