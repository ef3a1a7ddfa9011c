#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include "cli/cli.h"
#include "decoded_map.h"
#include "mapfile/title_file.h"

namespace rutmire::cli {
namespace {

struct RunVerb : ::testing::Test {
    RunVerb()
    {
        folder = std::filesystem::temp_directory_path() / ("rutmire-cli-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(folder);
    }
    ~RunVerb() override
    {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    int run(std::vector<std::string> args)
    {
        out.str("");
        err.str("");
        args.insert(args.begin(), "run");
        return runCli(args, out, err);
    }
    std::string file(const std::string& name) const { return (folder / name).string(); }

    std::filesystem::path folder;
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(RunVerb, OneSeedGivesOneMapAndAnotherSeedAnother)
{
    ASSERT_EQ(run({"daubster", SampleMap, file("a.dat"), "--seed", "7"}), ExitDone) << err.str();
    EXPECT_NE(out.str().find("seed: 7"), std::string::npos) << out.str();
    ASSERT_EQ(run({"DAUBSTER", SampleMap, file("b.dat"), "--seed", "7"}), ExitDone) << err.str();
    ASSERT_EQ(run({"Daubster", SampleMap, file("c.dat"), "--seed", "8"}), ExitDone) << err.str();
    EXPECT_EQ(fileBytes(file("a.dat")), fileBytes(file("b.dat")));
    EXPECT_NE(fileBytes(file("a.dat")), fileBytes(file("c.dat")));
    EXPECT_NE(fileBytes(file("a.dat")), fileBytes(SampleMap)) << "Daubster adds mud at its default Chance";
    // The title comes from the input's title file unless given.
    EXPECT_EQ(mapfile::ReadTitleFile(file("a.dat")), mapfile::ReadTitleFile(SampleMap));
}

TEST_F(RunVerb, WithoutASeedTheSeedUsedIsPrintedAndRepeatsTheRun)
{
    ASSERT_EQ(run({"hazemaker", SampleMap, file("a.dat"), "--json", "--title", "Fog"}), ExitDone) << err.str();
    const std::string json = out.str();
    const size_t at = json.find("\"seed\":");
    ASSERT_NE(at, std::string::npos) << json;
    const std::string seed = json.substr(at + 7, json.find(',', at) - at - 7);
    EXPECT_NE(json.find("\"status\":\"done\""), std::string::npos);
    EXPECT_NE(json.find("\"sections\":[{\"number\":1,"), std::string::npos) << json;
    ASSERT_EQ(run({"hazemaker", SampleMap, file("b.dat"), "--seed", seed, "--title", "Fog"}), ExitDone);
    EXPECT_EQ(fileBytes(file("a.dat")), fileBytes(file("b.dat")));
    EXPECT_EQ(mapfile::ReadTitleFile(file("b.dat")), std::optional<std::string>("Fog"));
}

TEST_F(RunVerb, AnExistingOutputNeedsForce)
{
    std::ofstream(file("old.dat")) << "old";
    EXPECT_EQ(run({"daubster", SampleMap, file("old.dat"), "--seed", "1"}), ExitFailed);
    EXPECT_NE(err.str().find("--force"), std::string::npos) << err.str();
    EXPECT_EQ(fileBytes(file("old.dat")).size(), 3u);
    EXPECT_EQ(run({"daubster", SampleMap, file("old.dat"), "--seed", "1", "--force"}), ExitDone);
    EXPECT_GT(fileBytes(file("old.dat")).size(), 3u);
}

TEST_F(RunVerb, FailuresAndRefusalsExitOneWithTheReasonOnStderr)
{
    EXPECT_EQ(run({"daubster", file("missing.dat"), file("out.dat")}), ExitFailed);
    EXPECT_NE(err.str().find("missing.dat"), std::string::npos) << err.str();
    EXPECT_FALSE(std::filesystem::exists(file("out.dat")));
    EXPECT_EQ(run({"daubster", SampleMap, SampleMap, "--force"}), ExitFailed);
    EXPECT_NE(err.str().find("Overwriting the original file is not supported."), std::string::npos);
}

TEST_F(RunVerb, UsageErrorsExitTwoAndSayWhich)
{
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    const std::string in = SampleMap;
    const std::string o = file("never.dat");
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
    cases.push_back({{"daubster", in, o, "--picture", file("p.png"), "--scale", "025"}, "--scale: 025 is outside 1..24"});
#endif
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.args)
            line += a + " ";
        SCOPED_TRACE(line);
        EXPECT_EQ(run(c.args), ExitUsage);
        EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
    }
    EXPECT_FALSE(std::filesystem::exists(o));
    EXPECT_FALSE(std::filesystem::exists(file("p.png")));
}

// A leading zero does not make a number octal: "050" is fifty, as a designer
// who pads numbers means it, and runs exactly as "50" does.
TEST_F(RunVerb, NumbersAreDecimalWithOrWithoutLeadingZeros)
{
    struct Case {
        std::vector<std::string> padded;   // the options as typed
        std::vector<std::string> plain;    // the same in plain decimal
        std::vector<std::string> octal;    // what base detection would read
    };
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
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.padded[0] + " " + c.padded[2]);
        std::vector<std::vector<uint8_t>> maps;
        for (std::vector<std::string> args : {c.padded, c.plain, c.octal}) {
            const std::string output = file("n" + std::to_string(n++) + ".dat");
            args.insert(args.begin() + 1, {SampleMap, output});
            ASSERT_EQ(run(args), ExitDone) << err.str();
            maps.push_back(fileBytes(output));
        }
        EXPECT_EQ(maps[0], maps[1]);
        EXPECT_NE(maps[0], maps[2]);
    }
    // The seed as printed.
    ASSERT_EQ(run({"daubster", SampleMap, file("s.dat"), "--seed", "0777"}), ExitDone) << err.str();
    EXPECT_NE(out.str().find("seed: 777\n"), std::string::npos) << out.str();
    ASSERT_EQ(run({"daubster", SampleMap, file("t.dat"), "--seed", "018446744073709551615"}), ExitDone);
    EXPECT_NE(out.str().find("seed: 18446744073709551615\n"), std::string::npos) << out.str();
}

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
        args.insert(args.begin() + 1, {SampleMap, file("out" + std::to_string(n++) + ".dat"), "--seed", "3"});
        EXPECT_EQ(run(args), ExitDone) << err.str();
    }
}

} // namespace
} // namespace rutmire::cli
