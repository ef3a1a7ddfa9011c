// Every task's output, recorded: each task run with a fixed seed and options
// over the sample map and a generated map of every climate, its map and title
// file reduced to a 64-bit digest. The digests were taken from the program
// as it stood before its code was reorganised; a change to the structure of
// the code must leave every one of them as it is. A deliberate change to what
// a task writes changes them, and the new digests are recorded here with it:
// `make record-outputs` runs this test with RUTMIRE_RECORD_OUTPUTS set, which
// writes the digests the program gives now into the table below instead of
// comparing them.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "cli_runner.h"
#include "mapgen/map_generator.h"

namespace rutmire::cli {
namespace {

using testing::bytesOf;
using testing::CliRunner;

// FNV-1a over the bytes: enough to tell any two outputs apart here.
uint64_t digestOf(const std::vector<uint8_t>& bytes)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    for (const uint8_t b : bytes) {
        hash ^= b;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::string hex(uint64_t value)
{
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, value);
    return text;
}

struct Recorded {
    const char* task;
    std::vector<std::string> options;
};

// Options that make each task change much of a map.
const Recorded Runs[] = {
    {"axlebreaker", {"--chance", "60", "--grouping", "3", "--strict"}},
    {"cragheaver", {"--water"}},
    {"daubster", {"--chance", "40", "--add", "--remove", "--strict"}},
    {"flintscar", {"--chance", "70"}},
    {"hazemaker", {"--chance", "30", "--add", "--extra", "--wind", "NE", "--density", "50"}},
    {"morassifier", {"--chance", "80"}},
    {"sylvanwright",
     {"--chance", "60", "--add", "--remove", "--hazardous", "--change-density", "--prefer", "coniferous", "--grouping",
      "2"}},
};

// The map and its digests of map and title file, per task in the order of
// Runs: the sample map first, then one generated map per climate.
struct RecordedMap {
    const char* name;
    std::vector<std::string> digests; // "map/title" per task
};

// The table between these two marks is written by `make record-outputs`.
// recorded digests: from here
const RecordedMap Maps[] = {
    {"sample",
     {"bc45deb54629e1fd/86bb1e2a4f150bfd",
      "f672abe1b5b8537a/86bb1e2a4f150bfd",
      "c4f76e5544bf8b6f/86bb1e2a4f150bfd",
      "d5a5cdaaea65bfa4/86bb1e2a4f150bfd",
      "ce85c7296cdb6168/86bb1e2a4f150bfd",
      "315b673726560a25/86bb1e2a4f150bfd",
      "53eec1781b602271/86bb1e2a4f150bfd"}},
    {"summer",
     {"d8f82bbefde237fc/86bb1e2a4f150bfd",
      "92c8463a1d8164b7/86bb1e2a4f150bfd",
      "59ecb12cb46f46c6/86bb1e2a4f150bfd",
      "09e26781fa9d30ad/86bb1e2a4f150bfd",
      "98bebdd9de38f1f0/86bb1e2a4f150bfd",
      "de45186511aed8b6/86bb1e2a4f150bfd",
      "1af3ccc1f5296ebb/86bb1e2a4f150bfd"}},
    {"winter",
     {"b611f9bfd7f9c307/86bb1e2a4f150bfd",
      "767519876ff97e64/86bb1e2a4f150bfd",
      "955abb7125b837b9/86bb1e2a4f150bfd",
      "9c00dadc28d611bc/86bb1e2a4f150bfd",
      "a1fa97b9efe10a0d/86bb1e2a4f150bfd",
      "1c4a450d825fd144/86bb1e2a4f150bfd",
      "fff43512f047850c/86bb1e2a4f150bfd"}},
    {"desert",
     {"0943ddbeaf6e2a77/86bb1e2a4f150bfd",
      "13bdd348f863a542/86bb1e2a4f150bfd",
      "3c5e0e51f4c64b15/86bb1e2a4f150bfd",
      "f32bf5e2d27cff7a/86bb1e2a4f150bfd",
      "989e4bab19818f11/86bb1e2a4f150bfd",
      "0f81a077555f92d6/86bb1e2a4f150bfd",
      "2462b0e8830d2bb6/86bb1e2a4f150bfd"}},
    {"jungle",
     {"1dc5cd79e207d50b/86bb1e2a4f150bfd",
      "f2befea1035c0e40/86bb1e2a4f150bfd",
      "da9bbb3d4097c235/86bb1e2a4f150bfd",
      "80e380e5d8478458/86bb1e2a4f150bfd",
      "2f11d914dd81a0d9/86bb1e2a4f150bfd",
      "5e3ad03670c5d93c/86bb1e2a4f150bfd",
      "c532333f14846878/86bb1e2a4f150bfd"}},
    {"rough",
     {"2b98d12903eed772/86bb1e2a4f150bfd",
      "7e56357c21f2cabf/86bb1e2a4f150bfd",
      "33a4473faac7659c/86bb1e2a4f150bfd",
      "6e896ce2d0100395/86bb1e2a4f150bfd",
      "3e8e79c57d5c2e88/86bb1e2a4f150bfd",
      "aef8a95541540d4c/86bb1e2a4f150bfd",
      "c268b8acb732148b/86bb1e2a4f150bfd"}},
};
// recorded digests: to here

struct RecordedOutputs : CliRunner {
    std::string mapFor(const std::string& name)
    {
        if (name == "sample")
            return testing::sampleMap();
        mapgen::MapGenOptions options;
        options.seed = 31;
        options.climate = *mapgen::climateFromName(name);
        const std::string path = file(name + ".dat");
        mapgen::writeFileSafely(path, mapgen::GenerateMap(options));
        return path;
    }
};

// The table of Maps as this file states it, with the digests given.
std::string tableOf(const std::vector<std::pair<std::string, std::vector<std::string>>>& digests)
{
    std::string table = "const RecordedMap Maps[] = {\n";
    for (const auto& [name, runs] : digests) {
        table += "    {\"" + name + "\",\n     {";
        for (size_t t = 0; t < runs.size(); ++t)
            table += (t == 0 ? "\"" : ",\n      \"") + runs[t] + "\"";
        table += "}},\n";
    }
    return table + "};\n";
}

// Puts the table between its two marks in this file's source.
void recordInSource(const std::string& table)
{
    const std::string path = std::string(RUTMIRE_SOURCE_DIR) + "/tests/cli/recorded_outputs_test.cpp";
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    std::stringstream text;
    text << in.rdbuf();
    std::string source = text.str();
    const std::string from = "// recorded digests: from here\n";
    const std::string to = "// recorded digests: to here\n";
    const size_t begin = source.find(from);
    const size_t end = source.find(to);
    ASSERT_NE(begin, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    source.replace(begin + from.size(), end - begin - from.size(), table);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << source;
    out.close();
    ASSERT_TRUE(out) << "cannot write " << path;
}

TEST_F(RecordedOutputs, EveryTaskWritesTheBytesRecordedForItsSeedAndOptions)
{
    const bool recording = std::getenv("RUTMIRE_RECORD_OUTPUTS") != nullptr;
    std::vector<std::pair<std::string, std::vector<std::string>>> recorded;
    for (const RecordedMap& map : Maps) {
        const std::string input = mapFor(map.name);
        std::string actual;
        recorded.emplace_back(map.name, std::vector<std::string>{});
        for (size_t t = 0; t < std::size(Runs); ++t) {
            const Recorded& run = Runs[t];
            SCOPED_TRACE(std::string(map.name) + ", " + run.task);
            std::vector<std::string> args{"run", run.task, input, file("out.dat"), "--seed", "1941", "--force",
                                          "--title", "Recorded"};
            args.insert(args.end(), run.options.begin(), run.options.end());
            ASSERT_EQ(cli(args), ExitDone) << err.str();
            const std::string digest = hex(digestOf(bytesOf(file("out.dat")))) + "/" + hex(digestOf(bytesOf(file("out.cmt"))));
            actual += "\"" + digest + "\", ";
            recorded.back().second.push_back(digest);
            if (!recording && t < map.digests.size()) {
                EXPECT_EQ(digest, map.digests[t]);
            }
        }
        if (!recording) {
            EXPECT_EQ(map.digests.size(), std::size(Runs)) << map.name << " records: " << actual;
        }
    }
    if (recording) {
        recordInSource(tableOf(recorded));
        GTEST_SKIP() << "digests recorded in tests/cli/recorded_outputs_test.cpp; build and run the tests again";
    }
}

TEST(RecordedOutputsTable, IsWrittenAsThisFileStatesIt)
{
    // Recording writes the table in the form it stands in here, so that
    // recording unchanged outputs changes no byte of the file.
    std::vector<std::pair<std::string, std::vector<std::string>>> digests;
    for (const RecordedMap& map : Maps)
        digests.emplace_back(map.name, map.digests);
    const std::string path = std::string(RUTMIRE_SOURCE_DIR) + "/tests/cli/recorded_outputs_test.cpp";
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("// recorded digests: from here\n" + tableOf(digests) + "// recorded digests: to here\n"),
              std::string::npos);
}

} // namespace
} // namespace rutmire::cli
