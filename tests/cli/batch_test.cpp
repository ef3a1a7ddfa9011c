#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <map>
#include <new>
#include <set>
#include <sstream>
#include <system_error>
#include <thread>

#include "cli_runner.h"
#include "changes/change_summary.h"
#include "cli/batch_run.h"
#include "mapfile/title_file.h"
#include "mapgen/map_generator.h"
#include "platform/name_case.h"
#include "platform/paths.h"
#include "run/workspace.h"
#include "support/summary_of_files.h"

namespace rutmire::cli {
namespace {

using testing::bytesOf;
using testing::CliRunner;

// Each map's record: its line, and the lines indented under it that carry
// on what did not fit, joined as one line would have held them.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    bool continued = false;
    for (std::string line; std::getline(in, line);) {
        if (!lines.empty() && line.starts_with(' ')) {
            lines.back() += (continued ? " " : "  ") + line.substr(line.find_first_not_of(' '));
            continued = true;
        } else {
            lines.push_back(line);
            continued = false;
        }
    }
    return lines;
}

// The lines as printed, one a line.
std::vector<std::string> printedLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The seed a batch line reports: "... seed 123  ...".
std::string seedOf(const std::string& line)
{
    const size_t at = line.find("  seed ");
    if (at == std::string::npos)
        return "";
    const size_t from = at + 7;
    return line.substr(from, line.find(' ', from) - from);
}

struct Batch : CliRunner {
    // Generated maps in "in/", each with a title file "Map <n>"; map
    // `damaged` (if any) is cut off inside its third section.
    std::vector<std::string> makeInputs(int count, int damaged = -1)
    {
        std::filesystem::create_directories(folder / "in");
        const mapgen::Climate climates[] = {mapgen::Climate::Summer, mapgen::Climate::Winter, mapgen::Climate::Desert,
                                            mapgen::Climate::Jungle, mapgen::Climate::Rough};
        std::vector<std::string> inputs;
        for (int i = 0; i < count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "map%03d.dat", i);
            const std::string path = (folder / "in" / name).string();
            mapgen::MapGenOptions options;
            options.seed = static_cast<uint64_t>(1000 + i);
            options.climate = climates[i % 5];
            const std::vector<uint8_t> bytes = mapgen::GenerateMap(options);
            testing::writeBytes(path, bytes, i == damaged ? 60000 : bytes.size());
            const mapfile::TitleBuffer title = mapfile::makeTitleBuffer("Map " + std::to_string(i));
            testing::writeBytes(mapfile::TitleFileName(path), std::vector<uint8_t>(title.begin(), title.end()),
                                title.size());
            inputs.push_back(path);
        }
        return inputs;
    }

    int batch(const std::string& task, const std::string& dir, const std::vector<std::string>& inputs,
              std::vector<std::string> more = {})
    {
        std::vector<std::string> args{"run", task, "--output-dir", file(dir)};
        args.insert(args.end(), inputs.begin(), inputs.end());
        args.insert(args.end(), more.begin(), more.end());
        return cli(args);
    }
};

TEST_F(Batch, TwoHundredMapsRunAndADamagedOneAmongThemIsReported)
{
    const std::vector<std::string> inputs = makeInputs(200, 57);
    EXPECT_EQ(batch("daubster", "out", inputs, {"--seed", "42"}), ExitFailed);

    for (const std::string& printed : printedLines(out.str()))
        EXPECT_LE(printed.size(), 80u) << printed;
    const std::vector<std::string> lines = linesOf(out.str());
    ASSERT_EQ(lines.size(), 202u) << out.str();
    // The folder in full where it fits 80 columns (a temporary folder can
    // be longer, under Wine), elided in the middle where not.
    const std::string header = "Daubster: 200 maps into " + file("out") + ", seed 42";
    if (header.size() <= 80) {
        EXPECT_EQ(lines.front(), header);
    } else {
        EXPECT_TRUE(lines.front().starts_with("Daubster: 200 maps into ")) << lines.front();
        EXPECT_TRUE(lines.front().ends_with("out, seed 42")) << lines.front();
        EXPECT_EQ(lines.front().size(), 80u) << lines.front();
    }
    EXPECT_EQ(lines.back(), "199 done, 1 failed: map057.dat");
    EXPECT_EQ(out.str().find('\r'), std::string::npos) << "no progress bar when the output is not a terminal";
    std::set<std::string> seeds;
    for (int i = 0; i < 200; ++i) {
        const std::string& line = lines[static_cast<size_t>(i + 1)];
        SCOPED_TRACE(line);
        char number[16];
        std::snprintf(number, sizeof number, "[%3d/200] ", i + 1);
        EXPECT_EQ(line.rfind(number, 0), 0u);
        seeds.insert(seedOf(line));
        const std::filesystem::path output =
            folder / "out" / std::filesystem::path(inputs[static_cast<size_t>(i)]).filename();
        const std::string name = output.filename().string();
        if (i == 57) {
            // Why, once: on stderr, below.
            EXPECT_EQ(line, std::string(number) + "failed  " + name + "  seed " + seedOf(line));
            EXPECT_FALSE(std::filesystem::exists(output));
            EXPECT_FALSE(std::filesystem::exists(mapfile::TitleFileName(output.string())));
            continue;
        }
        EXPECT_NE(line.find("done    " + name + "  seed "), std::string::npos);
        // Daubster adds mud and nothing else, so every hex that differs
        // gained mud; the short form ends the map's entry.
        const changes::ChangeSummary summary =
            rutmire::testing::summaryOfFiles(inputs[static_cast<size_t>(i)], output, std::nullopt);
        ASSERT_GT(summary.hexesChanged, 0);
        EXPECT_EQ(summary.count(changes::Change::MudGained), summary.hexesChanged);
        EXPECT_TRUE(line.ends_with(summary.shortForm())) << summary.shortForm();
        ASSERT_TRUE(std::filesystem::exists(output));
        EXPECT_NE(bytesOf(output), bytesOf(inputs[static_cast<size_t>(i)]));
        EXPECT_EQ(mapfile::ReadTitleFile(output), "Map " + std::to_string(i));
    }
    EXPECT_EQ(seeds.size(), 200u) << "every map has a seed of its own";
    const std::string errors = err.str();
    EXPECT_NE(errors.find("run: " + inputs[57] + ": The input map"), std::string::npos) << errors;
    EXPECT_NE(errors.find("is damaged: section 3 at offset"), std::string::npos) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
}

TEST_F(Batch, RepeatsExactlyAndEachMapRunsAloneWithItsSeed)
{
    const std::vector<std::string> inputs = makeInputs(3);
    ASSERT_EQ(batch("sylvanwright", "first", inputs, {"--seed", "5", "--add", "--remove"}), ExitDone) << err.str();
    const std::vector<std::string> lines = linesOf(out.str());
    ASSERT_EQ(lines.size(), 5u);
    ASSERT_EQ(batch("sylvanwright", "again", inputs, {"--seed", "5", "--add", "--remove"}), ExitDone);
    EXPECT_EQ(linesOf(out.str())[2], lines[2]);
    ASSERT_EQ(batch("sylvanwright", "other", inputs, {"--seed", "6", "--add", "--remove"}), ExitDone);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const std::string name = std::filesystem::path(inputs[static_cast<size_t>(i)]).filename().string();
        EXPECT_EQ(bytesOf(folder / "first" / name), bytesOf(folder / "again" / name));
        EXPECT_NE(bytesOf(folder / "first" / name), bytesOf(folder / "other" / name));
        // The seed printed for the map repeats it alone, although the batch
        // ran it in a workspace used by the maps before it.
        ASSERT_EQ(cli({"run", "sylvanwright", inputs[static_cast<size_t>(i)], file("alone.dat"), "--force", "--add",
                       "--remove", "--seed", seedOf(lines[static_cast<size_t>(i + 1)])}),
                  ExitDone);
        EXPECT_EQ(bytesOf(file("alone.dat")), bytesOf(folder / "first" / name));
    }
}

TEST_F(Batch, ReplacesOnlyWithForceAndWritesEachNameOnce)
{
    const std::vector<std::string> inputs = makeInputs(2);
    std::filesystem::create_directories(folder / "more");
    std::filesystem::copy_file(inputs[0], folder / "more" / "map000.dat");
    ASSERT_EQ(batch("hazemaker", "out", {inputs[0]}, {"--seed", "1"}), ExitDone);
    const std::vector<uint8_t> first = bytesOf(folder / "out" / "map000.dat");

    EXPECT_EQ(batch("hazemaker", "out", {inputs[0], inputs[1], file("more/map000.dat")}, {"--seed", "2", "--json"}),
              ExitFailed);
    const std::vector<std::string> lines = linesOf(out.str());
    ASSERT_EQ(lines.size(), 3u) << out.str();
    EXPECT_NE(lines[0].find("\"status\":\"cancelled\""), std::string::npos) << lines[0];
    // The map and its title file are both there from the first batch.
    const std::string outMap = (folder / "out" / "map000.dat").string();
    EXPECT_EQ(nlohmann::json::parse(lines[0]).at("message"),
              outMap + " and " + mapfile::TitleFileName(outMap) + " already exist; use --force to replace them")
        << lines[0];
    EXPECT_NE(lines[1].find("\"status\":\"done\""), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("map 1 of the batch has the same name"), std::string::npos) << lines[2];
    EXPECT_EQ(bytesOf(folder / "out" / "map000.dat"), first);

    EXPECT_EQ(batch("hazemaker", "out", {inputs[0]}, {"--seed", "2", "--force"}), ExitDone) << err.str();
    EXPECT_NE(bytesOf(folder / "out" / "map000.dat"), first);
}

// A map is run in a batch exactly as alone: a map without a base layer
// takes the climate a fresh run starts with, not the one the map before it
// in the batch left behind.
TEST_F(Batch, EveryMapComesOutAsItDoesAlone)
{
    std::filesystem::create_directories(folder / "in");
    struct Map {
        const char* name;
        mapgen::Climate climate;
        bool baseLayer;
    };
    const Map maps[] = {
        {"winter.dat", mapgen::Climate::Winter, true}, {"no-base-1.dat", mapgen::Climate::Summer, false},
        {"desert.dat", mapgen::Climate::Desert, true}, {"no-base-2.dat", mapgen::Climate::Jungle, false},
        {"jungle.dat", mapgen::Climate::Jungle, true}, {"no-base-3.dat", mapgen::Climate::Winter, false},
    };
    std::vector<std::string> inputs;
    for (const Map& map : maps) {
        mapgen::MapGenOptions options;
        options.seed = 77;
        options.climate = map.climate;
        mapgen::GeneratedMap generated = mapgen::GenerateMapSections(options);
        if (!map.baseLayer)
            std::erase_if(generated.sections, [](const mapgen::GeneratedSection& s) { return s.sectionType == 2; });
        inputs.push_back((folder / "in" / map.name).string());
        mapgen::writeFileSafely(inputs.back(), generated.fileBytes());
    }
    const std::vector<std::vector<std::string>> runs{
        {"sylvanwright", "--add", "--remove", "--chance", "60"},
        {"morassifier", "--chance", "70"},
    };
    for (const std::vector<std::string>& options : runs) {
        const std::string& task = options[0];
        SCOPED_TRACE(task);
        const std::vector<std::string> more(options.begin() + 1, options.end());
        std::vector<std::string> withSeed = more;
        withSeed.insert(withSeed.end(), {"--seed", "11"});
        ASSERT_EQ(batch(task, task, inputs, withSeed), ExitDone) << err.str();
        const std::vector<std::string> lines = linesOf(out.str());
        ASSERT_EQ(lines.size(), inputs.size() + 2) << out.str();
        for (size_t i = 0; i < inputs.size(); ++i) {
            SCOPED_TRACE(maps[i].name);
            std::vector<std::string> alone{"run",     task,     inputs[i],           file("alone.dat"),
                                           "--force", "--seed", seedOf(lines[i + 1])};
            alone.insert(alone.end(), more.begin(), more.end());
            ASSERT_EQ(cli(alone), ExitDone) << err.str();
            const std::vector<uint8_t> written = bytesOf(folder / task / maps[i].name);
            EXPECT_EQ(written, bytesOf(file("alone.dat")));
            EXPECT_NE(written, bytesOf(inputs[i])) << "the run changed the map";
        }
    }
}

// Two maps of a batch never write one file: not one map name, and not one
// title file ("a.dat" and "a.v2" both have a.cmt, and so has an input named
// "a.cmt"). The later map is refused and named; the batch goes on.
TEST_F(Batch, TwoMapsNeverWriteOneFile)
{
    const std::string sample = testing::sampleMap();
    for (const char* folderName : {"one", "two", "three"})
        std::filesystem::create_directories(folder / folderName);
    // Names apart only in letter case lie in different folders: where the
    // file system ignores case, one folder cannot hold both.
    for (const char* name : {"one/a.dat", "two/a.dat", "two/a.v2", "one/b.cmt", "two/b.dat", "one/c.dat", "two/C.DAT",
                             "one/d.dat", "three/D.v2"})
        std::filesystem::copy_file(sample, folder / name);
    std::filesystem::create_directories(folder / "maps.dat");
    struct Case {
        const char* what;
        std::vector<std::string> inputs;
        std::vector<std::string> says; // per map: "" for done, else part of its refusal
    };
    const auto written = [&](const char* name) { return (folder / "out" / name).string(); };
    const std::string sameName = "map 1 of the batch has the same name";
    const std::vector<Case> cases{
        {"one name from two folders", {file("one/a.dat"), file("two/a.dat")}, {"", sameName}},
        {"one title file from two names",
         {file("one/a.dat"), file("two/a.v2")},
         {"", "map 1 of the batch writes " + written("a.cmt") + " too; it is written once only"}},
        {"a map named as the title file of an earlier one",
         {file("two/b.dat"), file("one/b.cmt")},
         {"", "map 1 of the batch writes " + written("b.cmt") + " too"}},
        {"a map named as a title file", {file("one/b.cmt"), file("two/b.dat")}, {"cannot be a title file", ""}},
        {"names apart only in letter case",
         {file("one/c.dat"), file("two/C.DAT")},
         {"", platform::FileSystemIgnoresCase ? sameName : ""}},
        {"title files apart only in letter case",
         {file("one/d.dat"), file("three/D.v2")},
         {"", platform::FileSystemIgnoresCase ? "map 1 of the batch writes" : ""}},
        {"a folder",
         {file("maps.dat"), file("maps.dat") + "/", file("one/a.dat")},
         {file("maps.dat") + " is a folder, not a map file", file("maps.dat") + "/ is a folder, not a map file", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(folder / "out");
        const size_t refused = static_cast<size_t>(
            std::count_if(c.says.begin(), c.says.end(), [](const std::string& s) { return !s.empty(); }));
        EXPECT_EQ(batch("daubster", "out", c.inputs, {"--seed", "8"}), refused == 0 ? ExitDone : ExitFailed);
        const std::vector<std::string> lines = linesOf(out.str());
        const std::string errors = err.str();
        ASSERT_EQ(lines.size(), c.inputs.size() + 2) << out.str();
        std::vector<std::string> failedNames;
        for (size_t i = 0; i < c.inputs.size(); ++i) {
            const std::string& line = lines[i + 1];
            // The file's name, or the name as given where it has none.
            const std::string name = std::filesystem::path(c.inputs[i]).filename().string();
            const std::string shown = name.empty() ? c.inputs[i] : name;
            // A long name (a folder's, as given, under Wine) by its start and
            // its end, elided in the middle.
            const bool whole = shown.size() <= 30;
            const std::string status = c.says[i].empty() ? "done    " : "failed  ";
            EXPECT_NE(line.find(status + (whole ? shown : shown.substr(0, 6))), std::string::npos) << line;
            EXPECT_NE(line.find((whole ? shown : shown.substr(shown.size() - 6)) + "  seed "), std::string::npos)
                << line;
            if (!c.says[i].empty()) {
                failedNames.push_back(shown);
                EXPECT_EQ(line.find(c.says[i]), std::string::npos) << "said once, on stderr: " << line;
                EXPECT_NE(errors.find("run: " + c.inputs[i] + ": "), std::string::npos) << errors;
                EXPECT_NE(errors.find(c.says[i]), std::string::npos) << errors;
            }
        }
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), static_cast<std::ptrdiff_t>(refused)) << errors;
        // The closing line names each failed map; a long name, elided.
        EXPECT_EQ(lines.back().rfind(std::to_string(c.inputs.size() - refused) + " done, " + std::to_string(refused) +
                                         " failed" + (refused == 0 ? "" : ": "),
                                     0),
                  0u)
            << lines.back();
        for (const std::string& name : failedNames)
            EXPECT_NE(lines.back().find(name.size() <= 24 ? name : name.substr(name.size() - 10)), std::string::npos)
                << lines.back();
    }
    // The first map's title file is the one written.
    EXPECT_TRUE(std::filesystem::exists(folder / "out" / "a.dat"));
    EXPECT_EQ(bytesOf(folder / "one" / "a.dat"), bytesOf(sample)) << "no input is ever written";
}

// Maps that run at once give what one at a time gives: every file's bytes,
// the seeds and the lines in input order, in text and as JSON. Among the
// maps: a damaged one, two that share a name or a title file, and (where
// links can be made) one that reads, through a link, the output of a map
// before it and one that of a map after it: both of those maps are refused,
// for they would write an input of the batch.
TEST_F(Batch, ManyJobsGiveTheBytesSeedsAndLinesOfOneAtATime)
{
    std::vector<std::string> inputs = makeInputs(30, 7);
    for (const char* folderName : {"one", "two", "links"})
        std::filesystem::create_directories(folder / folderName);
    for (const char* name : {"one/a.dat", "two/a.dat", "two/a.v2"})
        std::filesystem::copy_file(testing::sampleMap(), folder / name);
    inputs.insert(inputs.begin() + 3, file("one/a.dat"));
    inputs.insert(inputs.begin() + 9, file("two/a.dat"));
    inputs.push_back(file("two/a.v2"));
    const bool links = !platform::WindowsNames;
    if (links) {
        // Read before map020 replaces it, and after map002 has written it.
        std::filesystem::create_symlink(folder / "out" / "map020.dat", folder / "links" / "early.dat");
        std::filesystem::create_symlink(folder / "out" / "map002.dat", folder / "links" / "late.dat");
        inputs.insert(inputs.begin() + 1, file("links/early.dat"));
        inputs.push_back(file("links/late.dat"));
    }

    struct Outcome {
        int code;
        std::string out;
        std::string err;
        std::map<std::string, std::vector<uint8_t>> files;
    };
    const auto runWith = [&](const std::string& jobs, bool json) {
        std::filesystem::remove_all(folder / "out");
        std::filesystem::create_directories(folder / "out");
        std::filesystem::copy_file(testing::sampleMap(), folder / "out" / "map020.dat");
        std::vector<std::string> more{"--seed", "99", "--force", "--jobs", jobs};
        if (json)
            more.push_back("--json");
        Outcome outcome{batch("sylvanwright", "out", inputs, more), out.str(), err.str(), {}};
        for (const auto& entry : std::filesystem::directory_iterator(folder / "out"))
            outcome.files[entry.path().filename().string()] = bytesOf(entry.path());
        return outcome;
    };
    for (const bool json : {false, true}) {
        SCOPED_TRACE(json ? "json" : "text");
        const Outcome alone = runWith("1", json);
        EXPECT_EQ(alone.code, ExitFailed);
        ASSERT_GE(alone.files.size(), 59u);
        EXPECT_NE(alone.err.find("of the batch has the same name"), std::string::npos) << alone.err;
        if (links) {
            EXPECT_NE(alone.err.find(file("out/map020.dat") + " is the input of map 2 of the batch"), std::string::npos)
                << alone.err;
            EXPECT_NE(alone.err.find(file("out/map002.dat") + " is the input of map "), std::string::npos) << alone.err;
        }
        for (const std::string jobs : {"2", "8"}) {
            SCOPED_TRACE(jobs + " jobs");
            const Outcome together = runWith(jobs, json);
            EXPECT_EQ(together.code, alone.code);
            EXPECT_EQ(together.out, alone.out);
            EXPECT_EQ(together.err, alone.err);
            EXPECT_TRUE(together.files == alone.files) << "the files differ";
        }
    }
}

// Every line within 80 columns where the output is no terminal, however
// long the names: each map by its file's name, elided in the middle.
TEST_F(Batch, LinesFitEightyColumnsWithLongNames)
{
    const std::vector<std::string> made = makeInputs(2);
    const std::filesystem::path deep = folder / std::string(60, 'f') / std::string(60, 'g');
    std::filesystem::create_directories(deep);
    struct Case {
        std::string name;
        bool damaged;
    };
    const std::vector<Case> cases{
        {"short.dat", false},
        {"normandy-" + std::string(100, 'n') + "-hedgerows-v2.dat", false},
        {"bastogne-" + std::string(120, 'b') + "-winter.dat", true},
        {"caen-" + std::string(40, 'c') + "-\xc3\xa9t\xc3\xa9.dat", false},
        {"ardennes-" + std::string(90, 'a') + "-broken.dat", true},
    };
    std::vector<std::string> inputs;
    for (const Case& c : cases) {
        const std::filesystem::path path = deep / c.name;
        std::filesystem::copy_file(made[inputs.size() % 2], path);
        if (c.damaged)
            std::filesystem::resize_file(path, 60000);
        inputs.push_back(path.string());
    }
    EXPECT_EQ(batch("daubster", std::string(70, 'o'), inputs, {"--seed", "3"}), ExitFailed);
    const auto columns = [](const std::string& line) {
        return std::count_if(line.begin(), line.end(),
                             [](char ch) { return (static_cast<unsigned char>(ch) & 0xC0) != 0x80; });
    };
    for (const std::string& line : printedLines(out.str())) {
        SCOPED_TRACE(line);
        EXPECT_LE(columns(line), 80);
    }
    const std::vector<std::string> records = linesOf(out.str());
    ASSERT_EQ(records.size(), cases.size() + 2) << out.str();
    EXPECT_NE(records.front().find("..."), std::string::npos) << "the long folder elided: " << records.front();
    EXPECT_TRUE(records.front().ends_with(", seed 3")) << records.front();
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string& record = records[i + 1];
        SCOPED_TRACE(record);
        const std::string& name = cases[i].name;
        EXPECT_EQ(record.find(deep.string()), std::string::npos) << "no folder";
        EXPECT_EQ(record.rfind(std::string("[") + std::to_string(i + 1) + "/5] " +
                                   (cases[i].damaged ? "failed  " : "done    "),
                               0),
                  0u);
        // The name's start and end, the seed in full, and what changed.
        EXPECT_NE(record.find(name.substr(0, 5)), std::string::npos);
        EXPECT_NE(record.find(name.substr(name.size() - 5) + "  seed "), std::string::npos);
        const std::string seed = seedOf(record);
        EXPECT_TRUE(!seed.empty() && seed.find_first_not_of("0123456789") == std::string::npos) << seed;
        if (name.size() > 30) {
            EXPECT_NE(record.find("..."), std::string::npos) << "elided";
        }
        if (!cases[i].damaged) {
            EXPECT_NE(record.find(" hexes: gained mud "), std::string::npos);
        }
    }
    // The failed maps, named at the end; why they failed, once, on stderr.
    EXPECT_TRUE(records.back().starts_with("3 done, 2 failed: bastogne-")) << records.back();
    EXPECT_NE(records.back().find("...winter.dat, ardennes-"), std::string::npos) << records.back();
    EXPECT_TRUE(records.back().ends_with("...broken.dat")) << records.back();
    const std::string errors = err.str();
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 2) << errors;
    EXPECT_NE(errors.find("run: " + inputs[2] + ": "), std::string::npos) << errors;
    EXPECT_NE(errors.find("run: " + inputs[4] + ": "), std::string::npos) << errors;
}

// The closing line names the failed maps, as many as fit, and counts the rest.
TEST_F(Batch, TheClosingLineNamesTheFailedMaps)
{
    const std::vector<std::string> made = makeInputs(1);
    std::vector<std::string> inputs{made[0]};
    for (int i = 0; i < 6; ++i) {
        inputs.push_back(file("broken-" + std::to_string(i) + ".dat"));
        testing::writeBytes(inputs.back(), {1, 2, 3}, 3);
    }
    struct Case {
        size_t maps;
        std::string closing;
    };
    const Case cases[] = {
        {1, "1 done, 0 failed"},
        {2, "1 done, 1 failed: broken-0.dat"},
        {4, "1 done, 3 failed: broken-0.dat, broken-1.dat, broken-2.dat"},
        {7, "1 done, 6 failed: broken-0.dat, broken-1.dat, broken-2.dat and 3 more"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maps);
        std::filesystem::remove_all(folder / "out");
        const std::vector<std::string> some(inputs.begin(), inputs.begin() + static_cast<std::ptrdiff_t>(c.maps));
        EXPECT_EQ(batch("daubster", "out", some, {"--seed", "1"}), c.maps == 1 ? ExitDone : ExitFailed);
        EXPECT_EQ(linesOf(out.str()).back(), c.closing);
        EXPECT_LE(c.closing.size(), 80u);
    }
}

TEST_F(Batch, UsageErrors)
{
    const std::string in = testing::sampleMap();
    EXPECT_EQ(cli({"run", "daubster", "--output-dir", file("out")}), ExitUsage);
    EXPECT_EQ(cli({"run", "daubster", in, file("a.dat"), file("b.dat")}), ExitUsage);
    EXPECT_NE(err.str().find("too many maps"), std::string::npos) << err.str();
    EXPECT_EQ(cli({"run", "daubster", "--output-dir", file("out"), in, "--picture", file("p.png")}), ExitUsage);
    EXPECT_NE(err.str().find("--picture"), std::string::npos) << err.str();
    EXPECT_EQ(cli({"run", "daubster", "--output-dir", file("out"), in, "--density", "3"}), ExitUsage);
    EXPECT_FALSE(std::filesystem::exists(file("out")));
    // An output folder that cannot be made, and why: a file is where it,
    // or a folder above it, would be.
    testing::writeBytes(file("plain"), {1}, 1);
    EXPECT_EQ(cli({"run", "daubster", "--output-dir", file("plain"), in}), ExitFailed);
    EXPECT_NE(err.str().find("cannot make the output folder " + file("plain") + ": it is a file, not a folder"),
              std::string::npos)
        << err.str();
    EXPECT_EQ(cli({"run", "daubster", "--output-dir", file("plain") + "/sub", in}), ExitFailed);
    EXPECT_NE(err.str().find(": " + file("plain") + " is a file, not a folder"), std::string::npos) << err.str();
    EXPECT_EQ(bytesOf(file("plain")), std::vector<uint8_t>{1});
}

// No map of a batch writes an input of the batch or an input's title file,
// whichever comes first, however many jobs, with --force or without, and
// through links to the file and to its folder: the map that would is
// refused before any map runs, and the batch goes on.
TEST_F(Batch, NeverWritesItsOwnInputs)
{
    const std::string sample = testing::sampleMap();
    const bool links = !platform::WindowsNames;
    struct Case {
        const char* what;
        std::vector<std::string> inputs;
        size_t refused;      // the map refused for writing another's input (from 0)
        size_t read;         // the map whose input it would write (from 1)
        const char* written; // what it would write, in out/
        bool title;          // an input's title file, not the input
        bool needsLinks;
    };
    const std::vector<Case> cases{
        {"the input first", {"in/a.dat", "out/a.dat"}, 0, 2, "a.dat", false, false},
        {"the input second", {"out/a.dat", "in/a.dat"}, 1, 1, "a.dat", false, false},
        {"an input's title file", {"in/a.dat", "out/a.v2"}, 0, 2, "a.cmt", true, false},
        {"through a link to the file", {"in/a.dat", "links/other.dat"}, 0, 2, "a.dat", false, true},
        {"through a link to the file, first", {"links/other.dat", "in/a.dat"}, 1, 1, "a.dat", false, true},
        {"through a link to the folder", {"in/a.dat", "outlink/a.dat"}, 0, 2, "a.dat", false, true},
        {"through a link to the folder, first", {"outlink/a.dat", "in/a.dat"}, 1, 1, "a.dat", false, true},
    };
    const std::vector<std::string> inputFiles{"in/a.dat", "in/a.cmt", "out/a.dat", "out/a.cmt", "out/a.v2"};
    for (const Case& c : cases) {
        if (c.needsLinks && !links)
            continue;
        for (const std::string jobs : {"1", "8"})
            for (const bool force : {true, false}) {
                SCOPED_TRACE(std::string(c.what) + ", " + jobs + " jobs" + (force ? ", --force" : ""));
                for (const char* name : {"in", "out", "links", "outlink"})
                    std::filesystem::remove_all(folder / name);
                std::filesystem::create_directories(folder / "in");
                std::filesystem::create_directories(folder / "out");
                std::filesystem::create_directories(folder / "links");
                std::filesystem::copy_file(sample, folder / "in" / "a.dat");
                mapgen::MapGenOptions options;
                options.seed = 5;
                const std::vector<uint8_t> other = mapgen::GenerateMap(options);
                testing::writeBytes(folder / "out" / "a.dat", other, other.size());
                testing::writeBytes(folder / "out" / "a.v2", other, other.size());
                for (const auto& [name, title] : {std::pair{"in/a.cmt", "In"}, std::pair{"out/a.cmt", "Out"}}) {
                    const mapfile::TitleBuffer buffer = mapfile::makeTitleBuffer(title);
                    testing::writeBytes(file(name), std::vector<uint8_t>(buffer.begin(), buffer.end()), buffer.size());
                }
                if (links) {
                    std::filesystem::create_symlink(folder / "out" / "a.dat", folder / "links" / "other.dat");
                    std::filesystem::create_directory_symlink(folder / "out", folder / "outlink");
                }
                std::map<std::string, std::vector<uint8_t>> before;
                for (const std::string& name : inputFiles)
                    before[name] = bytesOf(file(name));

                std::vector<std::string> inputs;
                for (const std::string& input : c.inputs)
                    inputs.push_back(file(input));
                std::vector<std::string> more{"--seed", "3", "--jobs", jobs};
                if (force)
                    more.push_back("--force");
                EXPECT_EQ(batch("daubster", "out", inputs, more), ExitFailed);

                for (const std::string& name : inputFiles)
                    EXPECT_TRUE(bytesOf(file(name)) == before[name]) << name << " was written";
                const std::vector<std::string> lines = linesOf(out.str());
                ASSERT_EQ(lines.size(), c.inputs.size() + 2) << out.str();
                EXPECT_NE(lines[c.refused + 1].find("] failed  "), std::string::npos) << lines[c.refused + 1];
                const std::string says = "run: " + inputs[c.refused] + ": " + (folder / "out" / c.written).string() +
                                         " is " + (c.title ? "the title file of the input" : "the input") + " of map " +
                                         std::to_string(c.read) +
                                         " of the batch; a batch never writes its own inputs\n";
                EXPECT_NE(err.str().find(says), std::string::npos) << err.str();
                for (const auto& entry : std::filesystem::directory_iterator(folder / "out"))
                    EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
            }
    }
}

// More jobs than the system lets start, or than it gives memory for a
// workspace: the batch runs with the jobs it has (the main thread itself
// when it has none), and its maps, lines and files are those of one job; a
// note says how many ran. With no memory even for one workspace it ends
// cleanly: a message, exit 1, nothing left in the output folder.
TEST_F(Batch, RunsWithTheJobsTheSystemLetsStart)
{
    const std::vector<std::string> inputs = makeInputs(10, 4);
    const auto outputs = [&] {
        std::map<std::string, std::vector<uint8_t>> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder / "out"))
            files[entry.path().filename().string()] = bytesOf(entry.path());
        return files;
    };
    ASSERT_EQ(batch("morassifier", "out", inputs, {"--seed", "4", "--jobs", "1", "--force"}), ExitFailed);
    const std::string oneOut = out.str();
    const std::string oneErr = err.str();
    const auto oneFiles = outputs();
    ASSERT_EQ(oneFiles.size(), 18u);

    struct Case {
        const char* what;
        int threads;    // threads that start; -1 for all
        int workspaces; // jobs' workspaces that fail, the first ones asked for
        size_t ran;     // jobs that ran maps, the main thread counted
    };
    const Case cases[] = {
        {"no thread starts", 0, 0, 1},          {"one thread starts", 1, 0, 1},
        {"three threads start", 3, 0, 3},       {"every job has no memory", -1, 8, 1},
        {"some jobs have no memory", -1, 5, 3}, {"every thread starts", -1, 0, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::atomic<int> started{0};
        std::atomic<int> made{0};
        const ScopedBatchSystem system({
            [&](std::function<void()> job) {
                if (c.threads >= 0 && started >= c.threads)
                    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
                ++started;
                return std::thread(std::move(job));
            },
            [&] {
                if (made++ < c.workspaces)
                    throw std::bad_alloc();
                return std::make_unique<run::Workspace>();
            },
        });
        std::filesystem::remove_all(folder / "out");
        EXPECT_EQ(batch("morassifier", "out", inputs, {"--seed", "4", "--jobs", "8"}), ExitFailed);
        EXPECT_EQ(out.str(), oneOut);
        const std::string note = c.ran == 8 ? ""
                                            : "note: 8 jobs were asked for and " + std::to_string(c.ran) +
                                                  (c.ran == 1 ? " job" : " jobs") + " could start";
        EXPECT_EQ(err.str().substr(0, oneErr.size()), oneErr);
        if (note.empty()) {
            EXPECT_EQ(err.str(), oneErr);
        } else {
            EXPECT_EQ(err.str().rfind(note, oneErr.size()), oneErr.size()) << err.str();
        }
        EXPECT_TRUE(outputs() == oneFiles) << "the files differ";
    }

    // Not even the main thread's workspace.
    const ScopedBatchSystem none({
        [](std::function<void()>) -> std::thread {
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        },
        []() -> std::unique_ptr<run::Workspace> { throw std::bad_alloc(); },
    });
    std::filesystem::remove_all(folder / "out");
    EXPECT_EQ(batch("morassifier", "out", inputs, {"--seed", "4", "--jobs", "8"}), ExitFailed);
    EXPECT_NE(err.str().find("run: " + inputs[0] + ": there is not enough memory to run a map; the batch stops here"),
              std::string::npos)
        << err.str();
    EXPECT_TRUE(std::filesystem::is_empty(folder / "out"));
}

// A name with a line break or a terminal's escape in it is written out in
// the batch's lines, in its failure lines and in a single run's report, so
// that it neither breaks a line nor commands the terminal; JSON escapes it.
TEST_F(Batch, NamesWithControlCharactersAreWrittenOut)
{
    if (platform::WindowsNames)
        GTEST_SKIP() << "Windows names hold no control characters";
    const std::string newline = file("new\nline.dat");
    const std::string escape = file("esc\033[2J.dat");
    std::filesystem::copy_file(testing::sampleMap(), newline);
    testing::writeBytes(escape, {1, 2, 3}, 3);
    const auto raw = [](const std::string& text) {
        return std::any_of(text.begin(), text.end(), [](char c) { return c == '\033' || c == '\r'; });
    };

    EXPECT_EQ(batch("daubster", "out", {newline, escape}, {"--seed", "2"}), ExitFailed);
    const std::vector<std::string> lines = linesOf(out.str());
    ASSERT_EQ(lines.size(), 4u) << out.str();
    EXPECT_NE(lines[1].find("] done    new\\nline.dat  seed "), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("] failed  esc\\x1b[2J.dat  seed "), std::string::npos) << lines[2];
    EXPECT_EQ(lines[3], "1 done, 1 failed: esc\\x1b[2J.dat");
    EXPECT_FALSE(raw(out.str())) << out.str();
    const std::vector<std::string> errors = printedLines(err.str());
    ASSERT_EQ(errors.size(), 1u) << err.str();
    EXPECT_TRUE(errors[0].starts_with("run: " + file("esc\\x1b[2J.dat") + ": ")) << errors[0];
    EXPECT_FALSE(raw(err.str())) << err.str();

    // JSON: one object a line, the names as they are once read.
    EXPECT_EQ(batch("daubster", "json", {newline, escape}, {"--seed", "2", "--json"}), ExitFailed);
    const std::vector<std::string> objects = printedLines(out.str());
    ASSERT_EQ(objects.size(), 2u) << out.str();
    EXPECT_EQ(nlohmann::json::parse(objects[0]).at("input"), newline);
    EXPECT_EQ(nlohmann::json::parse(objects[1]).at("input"), escape);
    EXPECT_FALSE(raw(out.str())) << out.str();

    // One map: its report and its failure.
    EXPECT_EQ(cli({"run", "daubster", newline, file("out\033.dat"), "--seed", "2"}), ExitDone) << err.str();
    EXPECT_NE(out.str().find("Daubster: " + file("new\\nline.dat") + " -> " + file("out\\x1b.dat") + "\n"),
              std::string::npos)
        << out.str();
    EXPECT_FALSE(raw(out.str())) << out.str();
    EXPECT_EQ(cli({"run", "daubster", escape, file("out2.dat"), "--seed", "2"}), ExitFailed);
    EXPECT_NE(err.str().find("\"" + file("esc\\x1b[2J.dat") + "\""), std::string::npos) << err.str();
    EXPECT_FALSE(raw(err.str() + out.str())) << err.str();
}

// Whether two names are one file in the output folder is that folder's
// own: a FAT stick ignores letter case on Linux too, so "a/Map.dat" and
// "b/map.dat" write one file there. The tests cannot mount one: the
// folder's answer is given.
TEST_F(Batch, LetterCaseIsTheOutputFoldersOwn)
{
    const std::string sample = testing::sampleMap();
    for (const char* name : {"a", "b", "out"})
        std::filesystem::create_directories(folder / name);
    std::filesystem::copy_file(sample, folder / "a" / "Map.dat");
    std::filesystem::copy_file(sample, folder / "b" / "map.dat");
    const std::filesystem::path outFolder = std::filesystem::canonical(folder / "out");
    for (const bool ignores : {false, true})
        for (const std::string jobs : {"1", "8"}) {
            // Where the folder does ignore case, it cannot be told otherwise.
            if (!ignores && std::filesystem::exists(folder / "a" / "MAP.DAT"))
                continue;
            SCOPED_TRACE(std::string(ignores ? "ignores case" : "heeds case") + ", " + jobs + " jobs");
            const platform::ScopedCaseAnswer answer([&](const std::filesystem::path& f) -> std::optional<bool> {
                if (f == outFolder)
                    return ignores;
                return std::nullopt;
            });
            std::filesystem::remove_all(folder / "out");
            std::filesystem::create_directories(folder / "out");
            EXPECT_EQ(batch("daubster", "out", {file("a/Map.dat"), file("b/map.dat")}, {"--seed", "1", "--jobs", jobs}),
                      ignores ? ExitFailed : ExitDone);
            const std::vector<std::string> lines = linesOf(out.str());
            ASSERT_EQ(lines.size(), 4u) << out.str();
            EXPECT_NE(lines[1].find("] done    Map.dat"), std::string::npos) << lines[1];
            EXPECT_NE(lines[2].find(ignores ? "] failed  map.dat" : "] done    map.dat"), std::string::npos)
                << lines[2];
            if (ignores) {
                EXPECT_NE(err.str().find("run: " + file("b/map.dat") + ": map 1 of the batch has the same name"),
                          std::string::npos)
                    << err.str();
            }
        }
}

} // namespace
} // namespace rutmire::cli
