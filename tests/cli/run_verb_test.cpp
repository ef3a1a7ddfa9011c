/*
 * Drives the run command through its argument list and checks what a caller can observe: the exit
 * code, the text on stdout and stderr, and the map and title files left behind. A test passes a
 * task name, an input, an output and options to the fixture's run(), then reads out and err.
 * Several tests compare err in full after repeated calls, so those streams must hold the text of
 * the latest call alone. Inputs are the sample map or small maps put together section by section,
 * and fixed seeds make the results repeatable.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include "cli_runner.h"
#include "decoded_map.h"
#include "changes/change_summary.h"
#include "cli/cli.h"
#include "mapfile/title_file.h"
#include "mapgen/map_generator.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "support/file_bytes.h"
#include "support/summary_of_files.h"
#include "support/temp_folder.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace rutmire::cli {
namespace {

using rutmire::testing::readBytes;

struct RunVerb : testing::CliRunner {
    // Takes the arguments by value, so putting the verb in front changes this copy and leaves the
    // caller's list as it was. Tests therefore write the task name first and can splice the two
    // file names in right behind it.
    int run(std::vector<std::string> args)
    {
        args.insert(args.begin(), "run");
        return cli(args);
    }
};

// The three runs also spell the task in three ways. The first two share seed 7 and must agree byte
// for byte, which shows that letter case in the task name has no effect on the map; the third
// differs by its seed.
TEST_F(RunVerb, OneSeedGivesOneMapAndAnotherSeedAnother)
{
    ASSERT_EQ(run({"daubster", SampleMap, file("a.dat"), "--seed", "7"}), ExitDone) << err.str();
    EXPECT_NE(out.str().find("seed: 7"), std::string::npos) << out.str();
    ASSERT_EQ(run({"DAUBSTER", SampleMap, file("b.dat"), "--seed", "7"}), ExitDone) << err.str();
    ASSERT_EQ(run({"Daubster", SampleMap, file("c.dat"), "--seed", "8"}), ExitDone) << err.str();
    EXPECT_EQ(readBytes(file("a.dat")), readBytes(file("b.dat")));
    EXPECT_NE(readBytes(file("a.dat")), readBytes(file("c.dat")));
    EXPECT_NE(readBytes(file("a.dat")), readBytes(SampleMap)) << "Daubster adds mud at its default Chance";
    // The title comes from the input's title file unless given.
    EXPECT_EQ(mapfile::ReadTitleFile(file("a.dat")), mapfile::ReadTitleFile(SampleMap));
}

TEST_F(RunVerb, WithoutASeedTheSeedUsedIsPrintedAndRepeatsTheRun)
{
    ASSERT_EQ(run({"hazemaker", SampleMap, file("a.dat"), "--json", "--title", "Fog"}), ExitDone) << err.str();
    const std::string json = out.str();
    // The closing quote is part of the search, so a longer key such as "seedText" is not taken for
    // this one.
    const size_t at = json.find("\"seed\":");
    ASSERT_NE(at, std::string::npos) << json;
    // The key with its quotes and colon is 7 characters long, and the value runs up to the next
    // comma. With the key at 10 and the comma at 19, the value starts at 17 and has 19 - 10 - 7 =
    // 2 digits.
    const std::string seed = json.substr(at + 7, json.find(',', at) - at - 7);
    EXPECT_NE(json.find("\"status\":\"done\""), std::string::npos);
    EXPECT_NE(json.find("\"sections\":[{\"number\":1,"), std::string::npos) << json;
    // The seed goes back in as the text that was printed, so a seed rounded or cut short on output
    // would give another map here. This run leaves out --json, which must not influence the map.
    ASSERT_EQ(run({"hazemaker", SampleMap, file("b.dat"), "--seed", seed, "--title", "Fog"}), ExitDone);
    EXPECT_EQ(readBytes(file("a.dat")), readBytes(file("b.dat")));
    EXPECT_EQ(mapfile::ReadTitleFile(file("b.dat")), std::optional<std::string>("Fog"));
}

TEST_F(RunVerb, AnExistingOutputNeedsForce)
{
    // The unnamed stream is destroyed at the end of the statement, so the three bytes are on disk
    // and the file is closed before the command looks at it.
    std::ofstream(file("old.dat")) << "old";
    EXPECT_EQ(run({"daubster", SampleMap, file("old.dat"), "--seed", "1"}), ExitFailed);
    EXPECT_NE(err.str().find("--force"), std::string::npos) << err.str();
    // Still three bytes: the refused run neither replaced nor emptied the file. The same size is
    // the yardstick for the forced run below, which must leave a larger one.
    EXPECT_EQ(readBytes(file("old.dat")).size(), 3u);
    EXPECT_EQ(run({"daubster", SampleMap, file("old.dat"), "--seed", "1", "--force"}), ExitDone);
    EXPECT_GT(readBytes(file("old.dat")).size(), 3u);
}

// The refusal names the files that are there: the map, its title file, or both.
TEST_F(RunVerb, AnExistingOutputIsNamedWithItsTitleFile)
{
    struct Case {
        const char* what;
        bool map;
        bool title;
        // The whole message between "run: " and the line end, compared for equality, so naming a
        // file that is not there fails as surely as leaving one out.
        std::string says;
    };
    const std::string map = file("out.dat");
    const std::string title = file("out.cmt");
    const Case cases[] = {
        {"the map", true, false, map + " already exists; use --force to replace it"},
        {"the title file", false, true, title + " already exists; use --force to replace it"},
        {"both", true, true, map + " and " + title + " already exist; use --force to replace them"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both files go before each case, since the case before may have left either one. Removing
        // a file that does not exist is no error for this call.
        std::filesystem::remove(map);
        std::filesystem::remove(title);
        if (c.map)
            std::ofstream(map) << "old";
        if (c.title)
            std::ofstream(title) << "old title";
        EXPECT_EQ(run({"daubster", SampleMap, map, "--seed", "1"}), ExitFailed);
        EXPECT_EQ(err.str(), "run: " + c.says + "\n");
        // The refusal leaves the folder as it was: the file that was there remains, and its
        // missing partner is not created. In the first case, for example, no title file may appear
        // beside the old map.
        EXPECT_EQ(std::filesystem::exists(map), c.map);
        EXPECT_EQ(std::filesystem::exists(title), c.title);
        // With --json the refusal is reported as a status on stdout, yet the exit code remains
        // that of a failure, so a script can rely on either.
        EXPECT_EQ(run({"daubster", SampleMap, map, "--seed", "1", "--json"}), ExitFailed);
        EXPECT_NE(out.str().find("\"status\":\"cancelled\""), std::string::npos) << out.str();
    }
}

TEST_F(RunVerb, FailuresAndRefusalsExitOneWithTheReasonOnStderr)
{
    EXPECT_EQ(run({"daubster", file("missing.dat"), file("out.dat")}), ExitFailed);
    EXPECT_NE(err.str().find("missing.dat"), std::string::npos) << err.str();
    EXPECT_FALSE(std::filesystem::exists(file("out.dat")));
    // --force is given so that the refusal cannot be the one about an existing output. Permission
    // to replace files does not extend to the input itself.
    EXPECT_EQ(run({"daubster", SampleMap, SampleMap, "--force"}), ExitFailed);
    EXPECT_NE(err.str().find("Overwriting the original file is not supported."), std::string::npos);
}

TEST_F(RunVerb, UsageErrorsExitTwoAndSayWhich)
{
    struct Case {
        std::vector<std::string> args;
        // A part of the expected message. Where the option name alone would not tell a wrong value
        // from an option the task lacks, the entry spells out more of it.
        std::string says;
    };
    const std::string in = SampleMap;
    const std::string o = file("never.dat");
    // Each entry has one fault, so the message can be tied to it. Switches in their negative form
    // are reported by their plain name: --no-mud comes back as --mud. Some numbers are picked
    // because a looser reader would accept them: 0101 read as octal is 65, inside 0..100, and
    // 18446744073709551616 is 2^64, which wraps to 0 in 64 bits.
    std::vector<Case> cases{
        {{"mudder", in, o}, "unknown task"},
        {{"daubster", in}, "output"},
        {{"daubster", in, o, "--chance", "101"}, "--chance"},
        {{"daubster", in, o, "--chance", "-1"}, "--chance"},
        {{"daubster", in, o, "--grouping", "0"}, "--grouping"},
        {{"daubster", in, o, "--grouping", "5"}, "--grouping"},
        {{"hazemaker", in, o, "--density", "101"}, "--density"},
        {{"hazemaker", in, o, "--wind", "N"}, "--wind"},
        {{"sylvanwright", in, o, "--prefer", "pine"}, "--prefer"},
        {{"daubster", in, o, "--density", "20"}, "daubster has no option --density"},
        {{"cragheaver", in, o, "--chance", "20"}, "cragheaver has no option --chance"},
        {{"morassifier", in, o, "--strict"}, "morassifier has no option --strict"},
        {{"flintscar", in, o, "--no-strict"}, "flintscar has no option --strict"},
        {{"axlebreaker", in, o, "--wind", "W"}, "axlebreaker has no option --wind"},
        {{"daubster", in, o, "--water"}, "daubster has no option --water"},
        {{"hazemaker", in, o, "--no-mud"}, "hazemaker has no option --mud"},
        {{"flintscar", in, o, "--change-density"}, "flintscar has no option --change-density"},
        {{"daubster", in, o, "--seed", "x"}, "--seed"},
        {{"daubster", in, o, "--bogus"}, "--bogus"},
        // Numbers are decimal, whole and in range; nothing is clamped or wrapped.
        {{"daubster", in, o, "--seed", "-1"}, "--seed: -1 is outside 0..18446744073709551615"},
        {{"daubster", in, o, "--seed=-1"}, "--seed: -1 is outside"},
        {{"daubster", in, o, "--seed", "18446744073709551616"}, "--seed: 18446744073709551616 is outside"},
        {{"daubster", in, o, "--seed", "99999999999999999999999"}, "--seed"},
        {{"daubster", in, o, "--seed", "0x10"}, "--seed: '0x10' is not a decimal number"},
        {{"daubster", in, o, "--seed", "+5"}, "--seed: '+5' is not a decimal number"},
        {{"daubster", in, o, "--seed", "1e3"}, "--seed"},
        {{"daubster", in, o, "--seed", " 5"}, "--seed"},
        {{"daubster", in, o, "--chance", "0x10"}, "--chance: '0x10' is not a decimal number"},
        {{"daubster", in, o, "--chance", "0101"}, "--chance: 0101 is outside 0..100"},
        {{"daubster", in, o, "--chance", "5.5"}, "--chance"},
        {{"daubster", in, o, "--grouping", "0x2"}, "--grouping"},
        {{"hazemaker", in, o, "--density", "0b1"}, "--density"},
    };
#ifdef RUTMIRE_HAVE_RENDER
    cases.push_back({{"daubster", in, o, "--picture", file("p.png"), "--scale", "0x4"}, "--scale"});
    // Read as octal, 025 would be 21 and pass the range 1..24; as decimal it is 25 and is refused.
    cases.push_back(
        {{"daubster", in, o, "--picture", file("p.png"), "--scale", "025"}, "--scale: 025 is outside 1..24"});
#endif
    for (const Case& c : cases) {
        std::string line;
        // The trace shows the command line as typed, because many entries share a task and differ
        // in one value.
        for (const std::string& a : c.args)
            line += a + " ";
        SCOPED_TRACE(line);
        EXPECT_EQ(run(c.args), ExitUsage);
        EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
    }
    // One look after the loop covers the table, since the entries that name an output share this
    // path. A usage error has to be found before anything is written.
    EXPECT_FALSE(std::filesystem::exists(o));
    EXPECT_FALSE(std::filesystem::exists(file("p.png")));
}

// A leading zero does not make a number octal: "050" is fifty, as a designer
// who pads numbers means it, and runs exactly as "50" does.
TEST_F(RunVerb, NumbersAreDecimalWithOrWithoutLeadingZeros)
{
    struct Case {
        std::vector<std::string> padded; // the options as typed
        std::vector<std::string> plain;  // the same in plain decimal
        std::vector<std::string> octal;  // what base detection would read
    };
    // The third list holds what octal reading would make of the first: 050 is 40, 0777 is 511, 030
    // is 24, 00010 is 8, 070 is 56 and 012 is 10. Grouping 04 is 4 either way, so that value
    // cannot tell the readings apart.
    const Case cases[] = {
        {{"daubster", "--chance", "050", "--seed", "0777"},
         {"daubster", "--chance", "50", "--seed", "777"},
         {"daubster", "--chance", "40", "--seed", "511"}},
        {{"daubster", "--chance", "030", "--grouping", "04", "--seed", "00010"},
         {"daubster", "--chance", "30", "--grouping", "4", "--seed", "10"},
         {"daubster", "--chance", "24", "--grouping", "4", "--seed", "8"}},
        {{"hazemaker", "--add", "--density", "070", "--seed", "012"},
         {"hazemaker", "--add", "--density", "70", "--seed", "12"},
         {"hazemaker", "--add", "--density", "56", "--seed", "10"}},
    };
    // Counts on across the cases, so the nine runs write n0.dat to n8.dat and none meets an
    // existing output, which would need --force.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.padded[0] + " " + c.padded[2]);
        std::vector<std::vector<uint8_t>> maps;
        // The braces copy the three lists and the loop variable copies again, so the insertion
        // below leaves the case untouched.
        for (std::vector<std::string> args : {c.padded, c.plain, c.octal}) {
            const std::string output = file("n" + std::to_string(n++) + ".dat");
            args.insert(args.begin() + 1, {SampleMap, output});
            ASSERT_EQ(run(args), ExitDone) << err.str();
            maps.push_back(readBytes(output));
        }
        EXPECT_EQ(maps[0], maps[1]);
        // Without this inequality the equality above would prove little: it would also hold if the
        // options had no effect on the map.
        EXPECT_NE(maps[0], maps[2]);
    }
    // The seed as printed, and in JSON as a number and as decimal text.
    ASSERT_EQ(run({"daubster", SampleMap, file("s.dat"), "--seed", "0777"}), ExitDone) << err.str();
    // The line end belongs to the match, so a longer number that merely starts with 777 does not
    // pass.
    EXPECT_NE(out.str().find("seed: 777\n"), std::string::npos) << out.str();
    // As many zeros in front as one likes: the window's seed field takes the same.
    ASSERT_EQ(
        run({"daubster", SampleMap, file("t.dat"), "--seed", std::string(26, '0') + "18446744073709551615", "--json"}),
        ExitDone);
    // This is 2^64 - 1, the largest seed accepted, typed with 26 zeros in front. A JSON reader
    // that keeps numbers as doubles cannot hold it exactly; the text beside it keeps every digit.
    EXPECT_NE(out.str().find("\"seed\":18446744073709551615,\"seedText\":\"18446744073709551615\","), std::string::npos)
        << out.str();
    // Zero is a seed like any other and must not be taken to mean that none was given.
    ASSERT_EQ(run({"daubster", SampleMap, file("u.dat"), "--seed", "0", "--json"}), ExitDone);
    EXPECT_NE(out.str().find("\"seed\":0,\"seedText\":\"0\","), std::string::npos) << out.str();
}

// The counterpart to the refusals in the usage table: here the options belong to the task and must
// be accepted together, including negative switches and a mixed-case value such as "Deciduous".
// The exit code alone is checked, not what the options do to the map.
TEST_F(RunVerb, EachTaskAcceptsItsOwnOptions)
{
    const std::vector<std::vector<std::string>> runs{
        {"axlebreaker", "--mud", "--no-trail", "--rough", "--strict", "--chance", "30", "--grouping", "2"},
        {"cragheaver", "--no-water"},
        {"daubster", "--add", "--remove", "--no-strict", "--chance", "5", "--grouping", "3"},
        {"flintscar", "--hazardous", "--no-impassable", "--chance", "70"},
        {"hazemaker", "--add", "--extra", "--remove", "--wind", "SE", "--density", "80", "--grouping", "1"},
        {"morassifier", "--chance", "40"},
        {"sylvanwright", "--add", "--no-remove", "--hazardous", "--impassable", "--change-density", "--prefer",
         "Deciduous", "--density", "10"},
    };
    int n = 0;
    for (std::vector<std::string> args : runs) {
        SCOPED_TRACE(args[0]);
        // The files and the seed go in behind the task name, ahead of the task's own options.
        args.insert(args.begin() + 1, {SampleMap, file("out" + std::to_string(n++) + ".dat"), "--seed", "3"});
        EXPECT_EQ(run(args), ExitDone) << err.str();
    }
}

// Splits at line ends without keeping them. A final line end adds no empty entry, so "a\nb\n"
// gives two lines, and empty text gives none.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The summary on stdout stays as a script reads it; what the designer should
// know goes to stderr, and into the JSON's "notes" too.
TEST_F(RunVerb, NotesGoToStderr)
{
    mapgen::MapBuilder builder;
    // Sections are numbered from 1 in the order they are added, so the ten-byte one of type 8 is
    // the section 2 named in the note.
    builder.addSection(40, std::vector<uint8_t>(4, 1)).addSection(8, std::vector<uint8_t>(10, 0));
    builder.writeTo(file("short.dat"));
    const std::string note = "section 2 (type 8, 10 bytes) is shorter than its layout: passed through as stored";
    for (const bool json : {false, true}) {
        SCOPED_TRACE(json ? "json" : "summary");
        // --force is needed for the second pass, which writes to the same output.
        std::vector<std::string> args{"daubster", file("short.dat"), file("out.dat"), "--seed", "1", "--force"};
        if (json)
            args.push_back("--json");
        ASSERT_EQ(run(args), ExitDone) << err.str();
        // Equality, not a search: the note is the only thing on stderr, and asking for JSON does
        // not move it away from there.
        EXPECT_EQ(err.str(), "note: " + note + "\n");
        if (json) {
            EXPECT_NE(out.str().find("\"notes\":[\"" + note + "\"]"), std::string::npos) << out.str();
        } else {
            EXPECT_EQ(out.str().find("note"), std::string::npos) << out.str();
        }
        EXPECT_NE(out.str().find(json ? "\"status\":\"done\"" : "done\n"), std::string::npos) << out.str();
    }
}

TEST_F(RunVerb, ATitleFileThatCannotBeReadIsNotedOnStderr)
{
    struct Case {
        const char* what;
        std::string input;
        std::string cause;
    };
    std::vector<Case> cases;
    // Only the map is copied, under a new name, so the name of its title file is still free for
    // the folder made next.
    std::filesystem::copy_file(SampleMap, file("folder.dat"));
    std::filesystem::create_directory(file("folder.cmt"));
    cases.push_back({"a folder", file("folder.dat"), platform::FolderCause});
#if !defined(_WIN32)
    // Opening a pipe for reading would wait for a writer; it is refused at once.
    std::filesystem::copy_file(SampleMap, file("pipe.dat"));
    // Stops the test if the pipe cannot be made, since the case would then run without the
    // obstacle it is about.
    ASSERT_EQ(::mkfifo(file("pipe.cmt").c_str(), 0600), 0);
    cases.push_back({"a pipe", file("pipe.dat"), platform::NotRegularCause});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string output = file(std::string(c.what) + ".out.dat");
        ASSERT_EQ(run({"daubster", c.input, output, "--seed", "1"}), ExitDone) << err.str();
        const std::string note =
            "note: The title file \"" + mapfile::TitleFileName(c.input) + "\" was not read: " + c.cause;
        EXPECT_EQ(err.str(), note + "\n");
        // The opening quote after "title file" keeps this search from matching the ordinary
        // summary line "title file written".
        EXPECT_EQ(out.str().find("title file \""), std::string::npos) << out.str();
        // The new map gets an empty title, as for a map without a title file.
        EXPECT_EQ(mapfile::ReadTitleFile(output), std::optional<std::string>(""));
        ASSERT_EQ(run({"daubster", c.input, output, "--seed", "1", "--json", "--force"}), ExitDone) << err.str();
        EXPECT_NE(out.str().find("was not read: " + c.cause), std::string::npos) << out.str();
        // A title given on the command line needs no title file.
        ASSERT_EQ(run({"daubster", c.input, output, "--seed", "1", "--force", "--title", "Given"}), ExitDone);
        // The same unreadable title file is still in place, so the silence shows that a given
        // title removes the need to report it.
        EXPECT_EQ(err.str(), "");
    }
}

// A run reports its first sections one by one and counts the rest: a file of
// millions of empty sections prints a table of a thousand rows.
TEST_F(RunVerb, SectionsPastTheFirstThousandAreCounted)
{
    mapgen::MapBuilder builder;
    const std::vector<uint8_t> records = mapgen::blankAttributeLayer();
    // Of the 1500 sections, 3, 1200 and 1300 are full attribute layers, 5 and 1400 to 1402 are too
    // short, and the rest are another type. The first thousand thus hold one changed and one short
    // section. The 500 after them hold 2 changed, 3 short and 500 - 5 = 495 copied.
    for (int number = 1; number <= 1500; ++number) {
        if (number == 3 || number == 1200 || number == 1300)
            builder.addSection(8, records);
        else if (number == 5 || (number >= 1400 && number <= 1402))
            builder.addSection(8, std::vector<uint8_t>(20, 0));
        else
            builder.addSection(40, std::vector<uint8_t>(4, 7));
    }
    builder.writeTo(file("many.dat"));

    ASSERT_EQ(run({"daubster", file("many.dat"), file("out.dat"), "--seed", "1", "--chance", "50", "--sections"}),
              ExitDone)
        << err.str();
    const std::vector<std::string> lines = linesOf(out.str());
    const auto header = std::find(lines.begin(), lines.end(), "section  type  stored bytes  result");
    ASSERT_NE(header, lines.end()) << out.str();
    // Guards the indexing below: header[1002] exists only if at least 1003 lines remain from the
    // header on. As the header is entry 0, the row of section n is header[n].
    ASSERT_GT(lines.end() - header, 1002);
    EXPECT_EQ(header[3], "      3     8        480000  changed");
    EXPECT_EQ(header[5], "      5     8            20  too short, copied");
    EXPECT_EQ(header[1000], "   1000    40             4  copied");
    EXPECT_EQ(header[1001], "... and 500 more sections: 2 changed, 3 too short and copied, 495 copied");
    EXPECT_EQ(header[1002], "title file written");
    // The limit applies to the report alone; the written map still has every section.
    EXPECT_EQ(decode(file("out.dat")).sections.size(), 1500u);

    ASSERT_EQ(
        run({"daubster", file("many.dat"), file("out.dat"), "--seed", "1", "--chance", "50", "--json", "--force"}),
        ExitDone);
    const std::string json = out.str();
    size_t listed = 0;
    // Counts the listed sections by the opening of their JSON objects. Searching again from at + 1
    // moves past the match just found, so the loop ends.
    for (size_t at = json.find("{\"number\":"); at != std::string::npos; at = json.find("{\"number\":", at + 1))
        ++listed;
    EXPECT_EQ(listed, 1000u);
    EXPECT_NE(json.find("{\"number\":1000,\"type\":40,"), std::string::npos);
    // The leading bracket places these totals right after the list. They cover the whole file, not
    // just the listed part: 1 + 2 changed and 1 + 3 too short.
    EXPECT_NE(json.find("],\"sectionCount\":1500,\"changedSectionCount\":3,\"tooShortSectionCount\":4,"),
              std::string::npos)
        << json.substr(json.rfind("]"));

    // Without --sections the run prints no table.
    ASSERT_EQ(run({"daubster", file("many.dat"), file("out.dat"), "--seed", "1", "--chance", "50", "--force"}),
              ExitDone);
    EXPECT_EQ(out.str().find("section  type"), std::string::npos) << out.str();
}

// A Done run says what it changed, counted from both maps, and prints the
// table of sections only when asked.
TEST_F(RunVerb, ADoneRunSaysWhatItChanged)
{
    ASSERT_EQ(run({"daubster", SampleMap, file("mud.dat"), "--seed", "3"}), ExitDone) << err.str();
    // The expected numbers come from reading both files again, so the run's own count is checked
    // against what is on disk.
    const changes::ChangeSummary summary =
        rutmire::testing::summaryOfFiles(platform::pathFromUtf8(SampleMap), file("mud.dat"), 15);
    // A run that changed nothing prints a different line, so the expected text below holds only
    // for a count above zero.
    ASSERT_GT(summary.hexesChanged, 0);
    ASSERT_EQ(summary.kinds.size(), 1u) << "Daubster only adds mud";
    EXPECT_EQ(summary.count(changes::Change::MudGained), summary.hexesChanged);
    const std::vector<std::string> lines = linesOf(out.str());
    // The full output in order, so an unasked table or stray line fails too. The task appears
    // under its proper spelling although it was typed in lower case.
    const std::vector<std::string> expected{"Daubster: " + SampleMap + " -> " + file("mud.dat"),
                                            "seed: 3",
                                            std::to_string(summary.hexesChanged) + " hexes changed",
                                            "  gained mud: " + std::to_string(summary.hexesChanged),
                                            "title file written",
                                            "done"};
    EXPECT_EQ(lines, expected) << out.str();

    ASSERT_EQ(run({"daubster", SampleMap, file("mud.dat"), "--seed", "3", "--force", "--sections"}), ExitDone);
    EXPECT_NE(out.str().find("section  type  stored bytes  result\n"), std::string::npos) << out.str();
    // The same seed and input give the same map again, so the count taken before still applies
    // with the table switched on.
    EXPECT_NE(out.str().find("  gained mud: " + std::to_string(summary.hexesChanged) + "\n"), std::string::npos);
}

// A run that changed no hex says why: Chance 0, or no hex the task looks for.
TEST_F(RunVerb, ARunThatChangedNothingSaysWhy)
{
    mapgen::MapBuilder builder;
    builder.addSection(8, mapgen::blankAttributeLayer());
    builder.writeTo(file("clear.dat"));
    struct Case {
        std::vector<std::string> args;
        // A complete line of the summary: the search below puts a line end on both sides of it.
        std::string said;
    };
    // Chance 0 is named as the cause when it is set. The other two runs leave it above zero or at
    // its default, and the cause is the map: the blank layer offers axlebreaker nothing to work
    // on, even at Chance 100, and daubster with adding off finds nothing to remove.
    const Case cases[] = {
        {{"daubster", file("clear.dat"), file("out.dat"), "--chance", "0"}, "no hex changed: Chance 0"},
        {{"axlebreaker", file("clear.dat"), file("out.dat"), "--chance", "100"}, "no hex qualified"},
        {{"morassifier", file("clear.dat"), file("out.dat"), "--chance", "0"}, "no hex changed: Chance 0"},
        {{"daubster", file("clear.dat"), file("out.dat"), "--no-add", "--remove"}, "no hex qualified"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        // The four cases share one output, hence --force.
        args.insert(args.end(), {"--seed", "5", "--force"});
        ASSERT_EQ(run(args), ExitDone) << err.str();
        EXPECT_NE(out.str().find("\n" + c.said + "\n"), std::string::npos) << out.str();
        // The plural matters: "no hex changed" does not contain "hexes changed", so this rules out
        // a count line printed next to the reason.
        EXPECT_EQ(out.str().find("hexes changed"), std::string::npos) << out.str();
    }
}

} // namespace
} // namespace rutmire::cli
