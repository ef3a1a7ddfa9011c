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
    const Case cases[] = {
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
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.args)
            line += a + " ";
        SCOPED_TRACE(line);
        EXPECT_EQ(run(c.args), ExitUsage);
        EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
    }
    EXPECT_FALSE(std::filesystem::exists(o));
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
