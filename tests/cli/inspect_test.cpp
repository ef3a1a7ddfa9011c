// `rutmire-cli inspect`: the listing of the sample map as a table and as
// JSON, the end rule, and the message for each kind of damaged file.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include "cli/cli.h"
#include "mapfile/container.h"
#include "mapgen/map_generator.h"
#include "platform/files.h"
#include "support/temp_folder.h"

namespace rutmire::cli {
namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

// Drives the inspect verb through runCli and checks its exit code, table and JSON against maps
// whose layout is known beforehand. For the sample map, the expected rows come from running the
// map generator again and adding up section sizes, rather than from reading the file. The other
// tests write small files into a temporary folder, most of them with MapBuilder: a 20-byte file
// header, then sections made of a 12-byte header and stored bytes, some of them damaged or
// followed by loose bytes.
const std::string SamplePath = RUTMIRE_SOURCE_DIR "/samples/pzmap001.dat";

struct CliResult {
    int exitCode = 0;
    std::string out;
    std::string err;
};

CliResult inspect(std::vector<std::string> args)
{
    std::ostringstream out;
    std::ostringstream err;
    // The verb goes in front here, so callers pass just the file name and flags; with an empty
    // list runCli still receives the verb.
    args.insert(args.begin(), "inspect");
    const int code = runCli(args, out, err);
    return {code, out.str(), err.str()};
}

// One section as the sample's generator made it, with the offset it must sit at.
struct ExpectedSection {
    int number;
    // Position of the section's header in the file, not of its payload.
    int64_t offset;
    int32_t type;
    std::string name;
    // Bytes the section takes in the file after its header: the packed size when bit 0 of
    // packingFlag is set, otherwise the same as unpackedLength.
    int32_t storedLength;
    uint32_t packingFlag;
    int32_t unpackedLength;
};

std::string nameOf(int32_t type)
{
    // Types 3 to 5 are named by their number, as in "layer 4". An unlisted type gives an empty
    // string, on which the table test skips its name check and the JSON test expects an empty
    // name.
    switch (type) {
    case 2: return "base layer";
    case 6: return "tree layer";
    case 7: return "smoke layer";
    case 8: return "attributes";
    case 28: return "image lists";
    case 29: return "hex codes";
    case 37: return "scenario";
    default: return type >= 3 && type <= 5 ? "layer " + std::to_string(type) : "";
    }
}

std::vector<ExpectedSection> sampleSections()
{
    // The file at SamplePath has to match what the generator makes from these options, because
    // both sample tests compare the two.
    const mapgen::GeneratedMap map = mapgen::GenerateMapSections(mapgen::SampleMapOptions());
    std::vector<ExpectedSection> sections;
    int64_t offset = mapfile::FileHeaderSize;
    int number = 1;
    for (const mapgen::GeneratedSection& s : map.sections) {
        // Only bit 0 marks a packed payload; with it clear, the payload's own size is the stored
        // size. A packed payload is packed again here just to learn how many bytes it takes.
        const int32_t stored = (s.packingFlag & 1u) != 0 ? static_cast<int32_t>(mapgen::PackRuns(s.payload).size())
                                                         : static_cast<int32_t>(s.payload.size());
        sections.push_back({number++, offset, s.sectionType, nameOf(s.sectionType), stored, s.packingFlag,
                            static_cast<int32_t>(s.payload.size())});
        // The next header starts right behind the stored bytes: a section at 20 with 8 stored
        // bytes puts the following one at 20 + 12 + 8 = 40.
        offset += mapfile::SectionHeaderSize + stored;
    }
    return sections;
}

std::vector<std::string> linesOf(const std::string& text)
{
    // Blank lines in the middle are kept as empty strings, while the final line break adds no
    // extra entry.
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> wordsOf(const std::string& line)
{
    // A run of blanks counts as one separator, so an empty name vanishes and a name such as "base
    // layer" gives two words. Positions after the type therefore differ from row to row.
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// Files written for one test, removed afterwards.
class InspectFiles : public ::testing::Test {
protected:
    // Writes the bytes as they are, with no file header added, for files that are too short or
    // hold no section.
    std::string write(const std::string& name, const Bytes& bytes)
    {
        const fs::path path = m_folder / name;
        mapgen::writeFileSafely(path, bytes);
        return path.string();
    }
    // For files with sections: the builder supplies the 20-byte file header itself, so the first
    // section added sits at offset 20.
    std::string write(const std::string& name, const mapgen::MapBuilder& builder)
    {
        const fs::path path = m_folder / name;
        builder.writeTo(path);
        return path.string();
    }
    fs::path folder() const { return m_folder; }

private:
    // Must stay declared before m_folder, whose initialiser asks it for the path: members are
    // built in the order of their declaration.
    rutmire::testing::TempFolder m_temp{"rutmire-inspect"};
    fs::path m_folder = m_temp.path();
};

TEST(Inspect, ListsTheSampleMapAsATable)
{
    const CliResult result = inspect({SamplePath});
    ASSERT_EQ(result.exitCode, ExitDone) << result.err;
    EXPECT_EQ(result.err, "");
    const std::vector<ExpectedSection> expected = sampleSections();
    const std::vector<std::string> lines = linesOf(result.out);

    EXPECT_NE(result.out.find(std::to_string(fs::file_size(SamplePath)) + " bytes"), std::string::npos);
    EXPECT_NE(result.out.find("file header: 20 bytes"), std::string::npos);
    size_t headerLine = 0;
    // Stops at the title row, or at the end of the lines when there is none. In that case the
    // assertion below fails and prints the output before any row is indexed out of range.
    while (headerLine < lines.size() && lines[headerLine].rfind("section", 0) != 0)
        ++headerLine;
    ASSERT_LT(headerLine + expected.size(), lines.size()) << result.out;
    const std::string& header = lines[headerLine];
    EXPECT_EQ(wordsOf(header),
              (std::vector<std::string>{"section", "offset", "type", "name", "stored", "packing", "unpacked"}));

    for (size_t i = 0; i < expected.size(); ++i) {
        const ExpectedSection& e = expected[i];
        const std::string& row = lines[headerLine + 1 + i];
        SCOPED_TRACE(row);
        const std::vector<std::string> words = wordsOf(row);
        // Six is the count for a row without a name and without "(packed)": number, offset, type,
        // stored, packing and unpacked.
        ASSERT_GE(words.size(), 6u);
        EXPECT_EQ(words[0], std::to_string(e.number));
        EXPECT_EQ(words[1], std::to_string(e.offset));
        EXPECT_EQ(words[2], std::to_string(e.type));
        // The unpacked length is taken from the end, and the stored length is searched for in the
        // whole row, because the words of the name shift the positions between them.
        EXPECT_EQ(words.back(), std::to_string(e.unpackedLength));
        EXPECT_NE(row.find(std::to_string(e.storedLength)), std::string::npos);
        // Two blanks on either side show that the name stands as a column of its own.
        if (!e.name.empty()) {
            EXPECT_NE(row.find("  " + e.name + "  "), std::string::npos);
        }
        EXPECT_EQ(row.find("(packed)") != std::string::npos, (e.packingFlag & 1u) != 0);
        // Numbers stand right-aligned under their titles.
        for (const std::string title : {"offset", "type", "unpacked"}) {
            // One past the title's last letter. The row must have a non-blank right under that
            // letter and a blank, or its own end, after it. A row that is too short fails the
            // first check, and the second tests the length before it indexes.
            const size_t titleEnd = header.find(title) + title.size();
            EXPECT_EQ(row.find_last_not_of(' ', titleEnd - 1), titleEnd - 1) << title;
            EXPECT_TRUE(titleEnd >= row.size() || row[titleEnd] == ' ') << title;
        }
    }
    EXPECT_NE(result.out.find("bytes not read after the last section: 0"), std::string::npos);
}

TEST(Inspect, ListsTheSampleMapAsJson)
{
    const CliResult result = inspect({SamplePath, "--json"});
    ASSERT_EQ(result.exitCode, ExitDone) << result.err;
    const std::string& json = result.out;
    ASSERT_FALSE(json.empty());
    EXPECT_EQ(json.front(), '{');
    EXPECT_EQ(json.substr(json.size() - 2), "}\n");
    // Equal counts of opening and closing brackets are a rough check of the structure; the section
    // objects are compared in full below.
    EXPECT_EQ(std::count(json.begin(), json.end(), '{'), std::count(json.begin(), json.end(), '}'));
    EXPECT_EQ(std::count(json.begin(), json.end(), '['), std::count(json.begin(), json.end(), ']'));

    const auto size = static_cast<int64_t>(fs::file_size(SamplePath));
    EXPECT_NE(json.find("\"size\":" + std::to_string(size) + ","), std::string::npos);
    EXPECT_NE(json.find("\"fileHeaderSize\":20,"), std::string::npos);
    EXPECT_NE(json.find("\"bytesNotRead\":0"), std::string::npos);
    // The sample ends with its last section, so the end offset equals the file size.
    EXPECT_NE(json.find("\"endOffset\":" + std::to_string(size)), std::string::npos);

    const std::vector<ExpectedSection> expected = sampleSections();
    size_t sectionsListed = 0;
    // The quote after "section" in the pattern keeps the "sections" key from being counted.
    // Together with the search for each expected object, the count rules out extra sections.
    for (size_t at = json.find("{\"section\":"); at != std::string::npos; at = json.find("{\"section\":", at + 1))
        ++sectionsListed;
    EXPECT_EQ(sectionsListed, expected.size());
    for (const ExpectedSection& e : expected) {
        // The object is built as text, so the order of the keys and the lack of blanks are checked
        // along with the values.
        const std::string object = "{\"section\":" + std::to_string(e.number) +
                                   ",\"offset\":" + std::to_string(e.offset) + ",\"type\":" + std::to_string(e.type) +
                                   ",\"name\":\"" + e.name + "\",\"storedLength\":" + std::to_string(e.storedLength) +
                                   ",\"packingFlag\":" + std::to_string(e.packingFlag) +
                                   ",\"packed\":" + ((e.packingFlag & 1u) ? "true" : "false") +
                                   ",\"unpackedLength\":" + std::to_string(e.unpackedLength) + "}";
        EXPECT_NE(json.find(object), std::string::npos) << object;
    }
}

TEST_F(InspectFiles, ReportsEachKindOfDamageWithSectionOffsetAndFault)
{
    const Bytes smallPayload(8, 0x11);
    struct Case {
        const char* name;
        mapgen::MapBuilder file;
        std::vector<std::string> messageParts;
    };
    // Gives a new builder each time, so damage added to one case does not reach another. The good
    // section in front makes the message prove that section numbers and offsets are counted, not
    // fixed at 1 and 20.
    auto validThen = [&]() {
        mapgen::MapBuilder builder;
        builder.addSection(1, smallPayload); // section 1 at 20, ends at 40
        return builder;
    };
    std::vector<Case> cases;
    {
        Case c{
            "ends inside a section header", validThen(), {"section 2 at offset 40", "ends inside the section header"}};
        // Eleven bytes are one short of a section header and one more than the ten that may be
        // left over after the last section, so they are taken for the start of section 2.
        c.file.appendBytes(Bytes(11, 0));
        cases.push_back(std::move(c));
    }
    {
        Case c{"ends inside a payload", {}, {"section 1 at offset 20", "ends inside the payload", "stored length 100"}};
        // The stored length is written as given, whatever the number of bytes that follow: here
        // 100 are promised and 50 are present.
        c.file.addRawSection(2, 100, 0, Bytes(50, 1));
        cases.push_back(std::move(c));
    }
    {
        Case c{"negative stored length", validThen(), {"section 2 at offset 40", "stored length -5 is negative"}};
        c.file.addRawSection(8, -5, 0, Bytes(20, 0));
        cases.push_back(std::move(c));
    }
    {
        Case c{"stored length above the buffer",
               {},
               {"section 1 at offset 20", "stored length 655361 is more than 655360"}};
        // One more than the limit. Only 20 bytes follow, so the length has to be checked before
        // the payload is read, or the message would be about the end of the file.
        c.file.addRawSection(8, 655361, 0, Bytes(20, 0));
        cases.push_back(std::move(c));
    }
    {
        Case c{"literal group past the stored bytes",
               validThen(),
               {"section 2 at offset 40", "literal group", "reads past the stored length 3"}};
        // 0x05 opens a literal group, but only two of the three stored bytes remain for it.
        c.file.addRawSection(6, 3, 1, Bytes{0x05, 1, 2});
        cases.push_back(std::move(c));
    }
    {
        Case c{"repeat group past the stored bytes",
               {},
               {"section 1 at offset 20", "repeat group", "reads past the stored length 3"}};
        // 0x01 and 7 form a complete group. 0x83 then opens a repeat group as the last stored
        // byte, so the byte to repeat would lie beyond the length of 3.
        c.file.addRawSection(6, 3, 1, Bytes{0x01, 7, 0x83});
        cases.push_back(std::move(c));
    }
    {
        Case c{"packed with stored length 0", {}, {"section 1 at offset 20", "packed section with stored length 0"}};
        c.file.addRawSection(7, 0, 1, Bytes{});
        cases.push_back(std::move(c));
    }
    {
        // 2561 repeats of 256 unpack to 655616 bytes.
        Bytes packed;
        // 2560 groups would fill the limit of 655360 exactly, so the last one goes over it. The
        // packed form takes just 2561 * 2 = 5122 bytes, so the stored length passes and only the
        // unpacked length is at fault.
        for (int i = 0; i < 2561; ++i)
            packed.insert(packed.end(), {0x80, 0x00});
        Case c{"unpacked length above the buffer",
               validThen(),
               {"section 2 at offset 40", "unpacked length is more than 655360"}};
        c.file.addRawSection(8, static_cast<int32_t>(packed.size()), 1, packed);
        cases.push_back(std::move(c));
    }
    {
        // 30 bytes after the last section: read as a header of 0x41 bytes.
        Case c{"trailing stretch of 30 bytes",
               validThen(),
               {"section 2 at offset 40", "stored length 1094795585 is more than 655360"}};
        // The stored length is read as 0x41414141, which is 1094795585 in either byte order.
        // Thirty bytes are too many to count as left over.
        c.file.appendBytes(Bytes(30, 0x41));
        cases.push_back(std::move(c));
    }

    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::string path = write("damaged" + std::to_string(i) + ".dat", c.file);
        // Both formats must report the same fault and print nothing, even when a good section
        // comes first: the whole file has to be checked before the first line of the listing goes
        // out.
        for (const bool json : {false, true}) {
            const CliResult result = json ? inspect({path, "--json"}) : inspect({path});
            EXPECT_EQ(result.exitCode, ExitFailed);
            EXPECT_EQ(result.out, "");
            EXPECT_NE(result.err.find(path), std::string::npos) << result.err;
            for (const std::string& part : c.messageParts)
                EXPECT_NE(result.err.find(part), std::string::npos) << result.err;
        }
    }
}

TEST_F(InspectFiles, ReportsAFileShorterThanItsHeader)
{
    // Fifteen bytes are fewer than the 20 of the file header, so no section is reached and the
    // message names the header instead.
    const std::string path = write("short.dat", Bytes(15, 0));
    const CliResult result = inspect({path});
    EXPECT_EQ(result.exitCode, ExitFailed);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("file header at offset 0"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("the file holds 15 bytes"), std::string::npos) << result.err;
}

TEST_F(InspectFiles, ListsUpToTenTrailingBytesAsNotRead)
{
    const Bytes payload(8, 0x22);
    // Zero and ten are the ends of the accepted range; eleven loose bytes are reported as damage
    // in the test of damaged files.
    for (const int trailing : {0, 1, 5, 10}) {
        SCOPED_TRACE(trailing);
        mapgen::MapBuilder builder;
        // The section takes 12 + 8 bytes from offset 20, so the loose bytes start at 40. Packing
        // flag 2 leaves bit 0 clear, so the section must be listed as not packed.
        builder.addSection(29, payload, 2).appendBytes(Bytes(static_cast<size_t>(trailing), 0xEE));
        const std::string path = write("trailing" + std::to_string(trailing) + ".dat", builder);

        const CliResult table = inspect({path});
        ASSERT_EQ(table.exitCode, ExitDone) << table.err;
        EXPECT_NE(table.out.find("1 sections"), std::string::npos) << table.out;
        EXPECT_NE(table.out.find("bytes not read after the last section: " + std::to_string(trailing)),
                  std::string::npos)
            << table.out;
        if (trailing > 0) {
            // The printed range includes its last byte: five loose bytes lie at 40 to 44, hence 39
            // + trailing. With no loose bytes there is no range to look for.
            EXPECT_NE(table.out.find("(offset 40 to " + std::to_string(39 + trailing) + ")"), std::string::npos)
                << table.out;
        }

        const CliResult json = inspect({path, "--json"});
        ASSERT_EQ(json.exitCode, ExitDone) << json.err;
        EXPECT_NE(json.out.find("\"endOffset\":40,\"bytesNotRead\":" + std::to_string(trailing) + "}"),
                  std::string::npos)
            << json.out;
        EXPECT_NE(json.out.find("\"packingFlag\":2,\"packed\":false,\"unpackedLength\":8"), std::string::npos)
            << json.out;
    }
}

TEST_F(InspectFiles, ReadsNoSectionFromThirtyBytesOrFewer)
{
    for (const int size : {20, 30}) {
        SCOPED_TRACE(size);
        // After the file header these files hold 0 or 10 bytes, too few for a section header, so
        // the fill value is never taken for a type or a length.
        const std::string path = write("tiny" + std::to_string(size) + ".dat", Bytes(static_cast<size_t>(size), 0x7F));
        const CliResult result = inspect({path, "--json"});
        ASSERT_EQ(result.exitCode, ExitDone) << result.err;
        EXPECT_NE(result.out.find("\"sections\":[]"), std::string::npos) << result.out;
        EXPECT_NE(result.out.find("\"bytesNotRead\":" + std::to_string(size - 20)), std::string::npos) << result.out;
    }
}

TEST_F(InspectFiles, RefusesFilesItCannotOpen)
{
    const std::string missing = (folder() / "no such map.dat").string();
    const CliResult result = inspect({missing});
    EXPECT_EQ(result.exitCode, ExitFailed);
    EXPECT_EQ(result.out, "");
    // The cause is the system's own text for ENOENT, fetched here because its wording can differ
    // between platforms.
    EXPECT_NE(result.err.find("cannot open " + missing + ": " + std::strerror(ENOENT)), std::string::npos)
        << result.err;

    const CliResult folderResult = inspect({folder().string()});
    EXPECT_EQ(folderResult.exitCode, ExitFailed);
    EXPECT_NE(folderResult.err.find(folder().string() + " is a folder, not a map file"), std::string::npos)
        << folderResult.err;
}

#if !defined(_WIN32)
// Opening a pipe for reading waits for a writer; it is refused at once.
TEST_F(InspectFiles, RefusesAPipeAtOnce)
{
    const std::string pipe = (folder() / "pipe.dat").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // No writer ever opens the other end, so an ordinary blocking open would make this test hang
    // instead of fail.
    const CliResult result = inspect({pipe});
    EXPECT_EQ(result.exitCode, ExitFailed);
    EXPECT_EQ(result.err, "inspect: cannot open " + pipe + ": " + platform::NotRegularCause + "\n");
}
#endif

// The listing is printed while the file is read a second time; it is the
// same text, column widths and all, as one made from every section at once.
TEST_F(InspectFiles, PrintsExactlyThisListing)
{
    mapgen::MapBuilder builder;
    // 300 equal bytes pack to 4, so the second header sits at 20 + 12 + 4 = 36. The seven-digit
    // type has no name and is wider than its title, so its width must be known before the first
    // row is printed. Flag 6 leaves bit 0 clear and counts as not packed.
    builder.addSection(2, Bytes(300, 9), 1)
        .addSection(8, Bytes(40, 0))
        .addSection(1234567, Bytes(3, 1), 6)
        .addSection(29, Bytes(12, 2), 2)
        .appendBytes(Bytes(7, 0xEE));
    const std::string path = write("small.dat", builder);

    const CliResult table = inspect({path});
    ASSERT_EQ(table.exitCode, ExitDone) << table.err;
    EXPECT_EQ(table.out, path + ": 134 bytes, 4 sections\n"
                                "file header: 20 bytes at offset 0\n"
                                "\n"
                                "section  offset     type  name        stored  packing     unpacked\n"
                                "      1      20        2  base layer       4  1 (packed)       300\n"
                                "      2      36        8  attributes      40  0                 40\n"
                                "      3      88  1234567                   3  6                  3\n"
                                "      4     103       29  hex codes       12  2                 12\n"
                                "\n"
                                "bytes not read after the last section: 7 (offset 127 to 133)\n");

    const CliResult json = inspect({path, "--json"});
    ASSERT_EQ(json.exitCode, ExitDone) << json.err;
    // The path goes through the JSON library because it may hold characters that need escaping;
    // the rest is compared as fixed text, down to the final line break.
    EXPECT_EQ(
        json.out,
        "{\"file\":" + nlohmann::json(path).dump() +
            ",\"size\":134,\"fileHeaderSize\":20,\"notes\":[],\"sections\":["
            "{\"section\":1,\"offset\":20,\"type\":2,\"name\":\"base layer\",\"storedLength\":4,\"packingFlag\":1,"
            "\"packed\":true,\"unpackedLength\":300},"
            "{\"section\":2,\"offset\":36,\"type\":8,\"name\":\"attributes\",\"storedLength\":40,\"packingFlag\":0,"
            "\"packed\":false,\"unpackedLength\":40},"
            "{\"section\":3,\"offset\":88,\"type\":1234567,\"name\":\"\",\"storedLength\":3,\"packingFlag\":6,"
            "\"packed\":false,\"unpackedLength\":3},"
            "{\"section\":4,\"offset\":103,\"type\":29,\"name\":\"hex codes\",\"storedLength\":12,\"packingFlag\":2,"
            "\"packed\":false,\"unpackedLength\":12}],"
            "\"endOffset\":127,\"bytesNotRead\":7}\n");
}

// Only the verb reaches runCli. A missing file name gives ExitUsage, not the ExitFailed of a file
// that cannot be opened.
TEST(Inspect, WantsAFileName) { EXPECT_EQ(inspect({}).exitCode, ExitUsage); }

} // namespace
} // namespace rutmire::cli
