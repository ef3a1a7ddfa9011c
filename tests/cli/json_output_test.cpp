// The --json output of run, batch and inspect is valid JSON whatever the
// names hold: quotes, backslashes, control characters, letters outside
// ASCII, and bytes that are not UTF-8 at all (Linux names may hold any
// byte), which show as U+FFFD with a note saying so.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "cli_runner.h"
#include "changes/change_summary.h"
#include "mapfile/title_file.h"
#include "platform/paths.h"
#include "support/summary_of_files.h"

namespace rutmire::cli {
namespace {

using testing::CliRunner;
using testing::sampleMap;

// The bytes are written out as escapes, so the search in expectShownAs does not depend on the
// encoding the compiler assumes for this source.
constexpr const char* Replacement = "\xEF\xBF\xBD"; // U+FFFD in UTF-8

// `what` labels the trace of a failing case. `utf8` defaults to true, so an entry whose bytes are
// not valid UTF-8 has to pass false; the tests then expect U+FFFD and a note instead of the exact
// name.
struct AwkwardName {
    const char* what;
    std::string name;
    bool utf8 = true;
};

// Names a map may have on this system.
std::vector<AwkwardName> awkwardNames()
{
    std::vector<AwkwardName> names{
        {"spaces and an apostrophe", "Hill 112 'east'"},
        {"letters outside ASCII", "K\xC3\xB6ln \xE2\x82\xAC \xE6\x9D\xB1"},
    };
    // Windows file names cannot hold double quotes, backslashes or control characters, so the
    // tests run there with the first two names alone.
    if constexpr (!platform::WindowsNames) {
        names.push_back({"quotes and backslashes", "say \"no\" \\ back\\slash"});
        // The space after \x1F ends the escape: a hex escape takes as many hex digits as follow,
        // and the "e" of "end" is one.
        names.push_back({"control characters", "tab\there\nnew line \x01\x1F end"});
        // 0xE9 opens a three-byte sequence in UTF-8, but the tests append ".dat" or a space next,
        // which cannot continue it.
        names.push_back({"a byte that is not UTF-8", "caf\xE9", false});
        // 0xC3 promises one more byte, and the suffix the tests append does not supply it.
        names.push_back({"a cut UTF-8 sequence", "K\xC3", false});
    }
    return names;
}

// Parses one line strictly: nlohmann refuses text that is not UTF-8.
nlohmann::json parsed(const std::string& line)
{
    try {
        // The line feed that ends a run's output counts as whitespace and is accepted; a second
        // object after the first would be a parse error. So `out` may hold one call's output only.
        return nlohmann::json::parse(line);
    } catch (const nlohmann::json::exception& e) {
        // ADD_FAILURE records the failure without returning, which the ASSERT macros could not do
        // in a function that returns a value. The caller gets a null value, on which at() throws,
        // so the test ends there.
        ADD_FAILURE() << "not valid JSON (" << e.what() << "): " << line;
        return nlohmann::json();
    }
}

// Looks for `words` anywhere inside a note, so a short phrase can match several different notes.
// An empty list gives false.
bool notesSay(const nlohmann::json& notes, const std::string& words)
{
    for (const auto& note : notes)
        if (note.get<std::string>().find(words) != std::string::npos)
            return true;
    return false;
}

// A field that holds `name`: as it is, or where the name has bytes that are
// not UTF-8, with U+FFFD in their place.
void expectShownAs(const std::string& field, const std::string& name, bool utf8)
{
    if (utf8) {
        EXPECT_EQ(field, name);
    } else {
        EXPECT_NE(field, name);
        EXPECT_NE(field.find(Replacement), std::string::npos) << field;
        // find_first_of takes its argument as a set of bytes, so both sides are cut at the first
        // 0xC3 or 0xE9 of `name`. For a path ending in "caf\xE9.dat" everything up to and
        // including "caf" must be unchanged. A new name with another invalid byte needs that byte
        // added to both sets.
        EXPECT_EQ(field.substr(0, name.find_first_of("\xC3\xE9")), name.substr(0, name.find_first_of("\xC3\xE9")));
    }
}

struct JsonOutput : CliRunner {
    // `name` in the test's folder, as UTF-8 on every system.
    std::string utf8File(const std::string& name) const
    {
        // The same string serves as the argument, as the path to copy to and as the expected
        // field, so the comparisons do not depend on a second spelling of the path.
        return platform::utf8FromPath(folder / platform::pathFromUtf8(name));
    }
};

TEST_F(JsonOutput, ARunsObjectHoldsEveryNameAsItIs)
{
    for (const AwkwardName& n : awkwardNames()) {
        SCOPED_TRACE(n.what);
        const std::string input = utf8File(n.name + ".dat");
        const std::string output = utf8File(n.name + " new.dat");
        // copy_file throws if its target exists, so the names in awkwardNames must stay distinct.
        std::filesystem::copy_file(sampleMap(), platform::pathFromUtf8(input));
        ASSERT_EQ(cli({"run", "daubster", input, output, "--seed", "4", "--json", "--title", "T"}), ExitDone)
            << err.str();
        const std::string text = out.str();
        // One line feed in all, and that one last: a line feed inside a name must therefore appear
        // escaped, or the count would be higher.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << "one line ending in a line feed: " << text;
        EXPECT_EQ(text.back(), '\n');
        const nlohmann::json json = parsed(text);
        expectShownAs(json.at("input").get<std::string>(), input, n.utf8);
        expectShownAs(json.at("output").get<std::string>(), output, n.utf8);
        EXPECT_EQ(json.at("status"), "done");
        // Comparing with !n.utf8 checks both directions: the note must be there for a broken name
        // and absent for a valid one.
        EXPECT_EQ(notesSay(json.at("notes"), "input name is not valid UTF-8"), !n.utf8) << json.at("notes");
        EXPECT_EQ(notesSay(json.at("notes"), "output name is not valid UTF-8"), !n.utf8) << json.at("notes");
        if (!n.utf8) {
            EXPECT_TRUE(notesSay(json.at("notes"), "U+FFFD")) << json.at("notes");
        }

        // A failed run names the missing map in its message.
        const std::string missing = utf8File(n.name + " missing.dat");
        // `missing` is not created, while `output` is left from the run above, hence --force: the
        // absent input is what should make this run fail.
        ASSERT_EQ(cli({"run", "daubster", missing, output, "--seed", "4", "--json", "--force"}), ExitFailed);
        const nlohmann::json failed = parsed(out.str());
        EXPECT_EQ(failed.at("status"), "failed");
        expectShownAs(failed.at("input").get<std::string>(), missing, n.utf8);
        // Bytes that are not UTF-8 cannot stand unchanged in the JSON, so the exact name is looked
        // for only when it is valid.
        if (n.utf8) {
            EXPECT_NE(failed.at("message").get<std::string>().find(missing), std::string::npos) << failed;
        }
    }
}

TEST_F(JsonOutput, ARunsObjectKeepsItsKeysInOrder)
{
    ASSERT_EQ(cli({"run", "sylvanwright", sampleMap(), file("w.dat"), "--seed", "9007199254740993", "--add", "--json"}),
              ExitDone)
        << err.str();
    // ordered_json keeps the keys as they were printed; plain nlohmann::json sorts them and would
    // hide a change of order.
    const nlohmann::ordered_json json = nlohmann::ordered_json::parse(out.str());
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"task", "input", "output", "seed", "seedText", "status", "theatre",
                                              "titleWritten", "sections", "sectionCount", "changedSectionCount",
                                              "tooShortSectionCount", "notes", "changes"}));
    // 2^53 + 1: a JavaScript number would read 2^53, the text keeps it.
    EXPECT_EQ(json.at("seed").get<uint64_t>(), 9007199254740993u);
    EXPECT_EQ(json.at("seedText"), "9007199254740993");
    EXPECT_EQ(json.at("task"), "sylvanwright");
    EXPECT_EQ(json.at("theatre"), "summer");
    EXPECT_EQ(json.at("titleWritten"), true);
    EXPECT_EQ(json.at("sectionCount"), json.at("sections").size());
    // The count is taken anew from the sections' own flags, so the reported total is checked
    // against the list and then against the expected 2.
    int changed = 0;
    for (const auto& section : json.at("sections"))
        changed += section.at("changed").get<bool>() ? 1 : 0;
    EXPECT_EQ(json.at("changedSectionCount"), changed);
    EXPECT_EQ(changed, 2) << "the tree layer and the attribute records";
}

// "changes" holds every kind's key, 0 for a kind not found, with the counts
// the summary gives.
TEST_F(JsonOutput, ARunsChangesAreCountedUnderStableKeys)
{
    ASSERT_EQ(cli({"run", "axlebreaker", sampleMap(), file("a.dat"), "--seed", "4", "--json"}), ExitDone) << err.str();
    const nlohmann::ordered_json json = nlohmann::ordered_json::parse(out.str());
    const nlohmann::ordered_json& counts = json.at("changes");
    const changes::ChangeSummary summary = rutmire::testing::summaryOfFiles(sampleMap(), file("a.dat"), 50);
    // Without a lost road the comparisons below could pass on zeros alone.
    ASSERT_GT(summary.count(changes::Change::RoadLost), 0);
    std::vector<std::string> keys;
    for (const auto& [key, value] : counts.items())
        keys.push_back(key);
    // hexesChanged comes first, then the 18 kinds, which makes 19 keys. A new kind needs its key
    // here, in its place.
    EXPECT_EQ(keys, (std::vector<std::string>{"hexesChanged", "impassableAdded", "wallsAdded", "roadLost", "treesAdded",
                                              "treesRemoved", "gainedMud", "lostMud", "roughAdded", "trailAdded",
                                              "waterRemoved", "smokeUp", "smokeDown", "treesRetyped", "treeDensity",
                                              "imageChanged", "raised", "lowered", "otherBytes"}));
    EXPECT_EQ(counts.at("hexesChanged"), summary.hexesChanged);
    // Walks the kinds by number, from 0 to ChangeKinds - 1. A kind whose key is absent makes at()
    // throw, so it cannot be passed over.
    for (int k = 0; k < changes::ChangeKinds; ++k)
        EXPECT_EQ(counts.at(std::string(changes::changeKey(changes::Change(k)))), summary.count(changes::Change(k)))
            << changes::changeName(changes::Change(k));
    // The seed keys stay beside it.
    EXPECT_EQ(json.at("seedText"), "4");
}

TEST_F(JsonOutput, EachLineOfABatchIsAnObject)
{
    std::filesystem::create_directories(folder / "in");
    std::vector<std::string> inputs;
    for (const AwkwardName& n : awkwardNames()) {
        inputs.push_back(utf8File("in/" + n.name + ".dat"));
        std::filesystem::copy_file(sampleMap(), platform::pathFromUtf8(inputs.back()));
    }
    std::vector<std::string> args{"run", "hazemaker", "--output-dir", file("out"), "--seed", "3", "--json"};
    args.insert(args.end(), inputs.begin(), inputs.end());
    ASSERT_EQ(cli(args), ExitDone) << err.str();
    std::istringstream lines(out.str());
    // Declared outside the loop because it is needed afterwards: the check inside stops at a line
    // too many, the one after the loop finds a line too few.
    size_t i = 0;
    // Splitting at line feeds is sound only while names have theirs escaped; a raw one would cut
    // an object in two and fail in parsed.
    for (std::string line; std::getline(lines, line); ++i) {
        ASSERT_LT(i, inputs.size()) << line;
        // awkwardNames returns the same list on each call and `inputs` was filled in its order, so
        // line i must belong to input i.
        const AwkwardName n = awkwardNames()[i];
        SCOPED_TRACE(n.what);
        const nlohmann::json json = parsed(line);
        expectShownAs(json.at("input").get<std::string>(), inputs[i], n.utf8);
        EXPECT_EQ(json.at("status"), "done");
        EXPECT_EQ(notesSay(json.at("notes"), "not valid UTF-8"), !n.utf8) << json.at("notes");
        // Each map's own counts, as the map's summary gives them.
        const changes::ChangeSummary summary = rutmire::testing::summaryOfFiles(
            platform::pathFromUtf8(inputs[i]), folder / "out" / platform::pathFromUtf8(inputs[i]).filename(), 10);
        EXPECT_GT(summary.count(changes::Change::SmokeUp), 0);
        EXPECT_EQ(json.at("changes").at("hexesChanged"), summary.hexesChanged);
        EXPECT_EQ(json.at("changes").at("smokeUp"), summary.count(changes::Change::SmokeUp));
        // One key for each kind, and one more for hexesChanged.
        EXPECT_EQ(json.at("changes").size(), static_cast<size_t>(changes::ChangeKinds + 1));
    }
    EXPECT_EQ(i, inputs.size());
}

TEST_F(JsonOutput, AnInspectObjectHoldsTheNameAsItIs)
{
    for (const AwkwardName& n : awkwardNames()) {
        SCOPED_TRACE(n.what);
        const std::string map = utf8File(n.name + ".dat");
        std::filesystem::copy_file(sampleMap(), platform::pathFromUtf8(map));
        ASSERT_EQ(cli({"inspect", map, "--json"}), ExitDone) << err.str();
        const nlohmann::json json = parsed(out.str());
        expectShownAs(json.at("file").get<std::string>(), map, n.utf8);
        EXPECT_EQ(notesSay(json.at("notes"), "file name is not valid UTF-8"), !n.utf8) << json;
        // The 13 sections, and the attributes at index 7, are properties of the sample map;
        // another sample would need new numbers.
        EXPECT_EQ(json.at("sections").size(), 13u);
        EXPECT_EQ(json.at("sections").at(7).at("name"), "attributes");
    }
}

} // namespace
} // namespace rutmire::cli
