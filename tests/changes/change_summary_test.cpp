// The summary of what a run changed: each task run on a generated map, its
// counts against counts taken here straight from the bytes of both maps; the
// keys scripts read; and the words for a run that changed nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "changes/change_summary.h"
#include "cli/decoded_map.h"
#include "mapfile/attribute_record.h"
#include "mapfile/page_sets.h"
#include "mapgen/map_generator.h"
#include "run/run.h"
#include "run/run_changes.h"
#include "support/temp_folder.h"

namespace rutmire::changes {
namespace {

using tasks::TaskKind;

// Counts of some kinds, taken from the raw bytes of two maps: a hex differs
// where any of its bytes in a per-hex section does, and each kind is the bit
// or field its name says, gained or lost.
struct RawCounts {
    // Hexes, not sections or bytes: a hex that differs in several sections adds one.
    int differing = 0;
    // Holds an entry for each kind countRaw looks at, with 0 where no hex showed it, so the test
    // can also catch a kind the summary reports wrongly.
    std::map<Change, int> kinds;
};

// A hex is wooded by either sign: the tree bit in byte 0 of its record, or a tree layer image on
// one of the tree pages. The absent image is ruled out first, because its code 0xFFFF also yields
// a page number (6).
bool woods(cli::DecodedMap& map, int hex)
{
    const mapfile::ImageCode tree = map.layer(6).code(hex);
    return (map.record(hex).byte(0) & mapfile::Attr::Trees) != 0 ||
           (!mapfile::isNoImage(tree) && mapfile::isMember(mapfile::ImagePage(tree), mapfile::TreePages));
}

// Walks both maps in step, hex by hex. Payloads are indexed with no length check, so both maps
// must hold each section listed below in full.
RawCounts countRaw(cli::DecodedMap& before, cli::DecodedMap& after)
{
    RawCounts counts;
    // Section type to bytes per hex. Hex h owns bytes size * h up to, not including, size * (h +
    // 1): in section 8, hex 3 owns bytes 60 to 79.
    const std::map<int32_t, size_t> bytesPerHex{{2, 2}, {3, 2},  {4, 2},   {5, 2}, {6, 2},
                                                {7, 2}, {8, 20}, {28, 14}, {29, 1}};
    for (int hex = 0; hex < hexgrid::HexCount; ++hex) {
        bool differs = false;
        for (const auto& [type, size] : bytesPerHex) {
            const auto& was = before.payloadOf(type);
            const auto& is = after.payloadOf(type);
            for (size_t i = size * static_cast<size_t>(hex); i < size * static_cast<size_t>(hex + 1); ++i)
                differs = differs || was[i] != is[i];
        }
        counts.differing += differs;
        const mapfile::AttributeRecord was = before.record(hex);
        const mapfile::AttributeRecord is = after.record(hex);
        // True when at least one bit of the mask is newly set. With a mask of several bits, one
        // new bit is enough: 0x01 becoming 0x03 under mask 0x03 leaves 0x02, a gain, though 0x01
        // was there before.
        auto gained = [&](int byte, uint8_t bits) { return (~was.byte(byte) & is.byte(byte) & bits) != 0; };
        auto lost = [&](int byte, uint8_t bits) { return (was.byte(byte) & ~is.byte(byte) & bits) != 0; };
        // Adding 0 is deliberate in effect: indexing the map creates the entry even when the kind
        // is not found.
        auto count = [&](Change change, bool found) { counts.kinds[change] += found ? 1 : 0; };
        count(Change::RoadLost, lost(0, mapfile::Attr::SecondaryRoad));
        count(Change::MudGained, gained(1, mapfile::Attr::Mud));
        count(Change::MudLost, lost(1, mapfile::Attr::Mud));
        count(Change::RoughAdded, gained(1, mapfile::Attr::Rough));
        count(Change::TrailAdded, gained(3, mapfile::Attr::Trail));
        count(Change::ImpassableAdded, gained(2, mapfile::Attr::Impassable));
        count(Change::WallsAdded, gained(3, mapfile::Attr::BocageAndWall));
        // Byte 9 is compared as a number, not by bits: going from 1 to 2 loses a bit yet counts as
        // smoke up.
        count(Change::SmokeUp, is.byte(9) > was.byte(9));
        count(Change::SmokeDown, is.byte(9) < was.byte(9));
        count(Change::Raised, is.elevation() > was.elevation());
        count(Change::Lowered, is.elevation() < was.elevation());
        // Judged on the hex as a whole: one that loses its tree image but keeps the tree bit is
        // still wooded, and counts neither as added nor as removed.
        count(Change::TreesAdded, !woods(before, hex) && woods(after, hex));
        count(Change::TreesRemoved, woods(before, hex) && !woods(after, hex));
    }
    return counts;
}

struct TaskCase {
    TaskKind task;
    tasks::TaskOptions options;
    // A lower bound, not the full list: other kinds may turn up as well, and an empty set requires
    // none in particular.
    std::set<Change> expected; // kinds this run must find
};

// The edit runs after the chance is set, so a case may override the 60.
tasks::TaskOptions with(auto&& edit)
{
    tasks::TaskOptions options;
    options.chance = 60;
    edit(options);
    return options;
}

class ChangeSummaryOfARun : public ::testing::TestWithParam<TaskCase> {};

TEST_P(ChangeSummaryOfARun, CountsWhatTheBytesShow)
{
    const TaskCase& c = GetParam();
    rutmire::testing::TempFolder folder("rutmire-changes");
    const std::filesystem::path input = folder.path() / "in.dat";
    const std::filesystem::path output = folder.path() / "out.dat";
    mapgen::MapGenOptions generated;
    generated.seed = 7;
    mapgen::writeFileSafely(input, mapgen::GenerateMap(generated));

    run::Workspace workspace;
    run::RunRequest request;
    request.inputName = input.string();
    request.outputName = output.string();
    request.task = c.task;
    request.options = c.options;
    request.seed = 1941;
    // The summary the command line and the Done box give: from the run's
    // own sections, those it may change and those that tell woods.
    run::RunChanges runChanges(c.task, run::RunChanges::Keep::ForSummary);
    run::RunCallbacks callbacks;
    callbacks.sections = &runChanges;
    ASSERT_EQ(run::ProcessRun(workspace, request, callbacks).status, run::RunStatus::Done);

    const ChangeSummary summary = runChanges.summary(request);
    cli::DecodedMap before = cli::decode(input.string());
    cli::DecodedMap after = cli::decode(output.string());
    const RawCounts raw = countRaw(before, after);

    EXPECT_GT(raw.differing, 0);
    EXPECT_EQ(summary.hexesChanged, raw.differing);
    EXPECT_TRUE(summary.nothing.empty());
    for (const auto& [change, count] : raw.kinds)
        EXPECT_EQ(summary.count(change), count) << changeName(change);
    for (const Change change : c.expected)
        EXPECT_GT(summary.count(change), 0) << changeName(change);
    // The lines: the total first, then each kind found, in the order of Change.
    const std::vector<std::string> lines = summary.lines();
    ASSERT_EQ(lines.size(), summary.kinds.size() + 1);
    EXPECT_EQ(lines[0], std::to_string(raw.differing) + " hexes changed");
    for (size_t i = 0; i < summary.kinds.size(); ++i) {
        EXPECT_EQ(lines[i + 1], "  " + std::string(changeName(summary.kinds[i].change)) + ": " +
                                    std::to_string(summary.kinds[i].hexes));
        if (i > 0) {
            EXPECT_LT(summary.kinds[i - 1].change, summary.kinds[i].change);
        }
    }
}

// The task name becomes the test name, so each task can appear once only here; GoogleTest rejects
// duplicate names. Morassifier's empty set leaves it checked by the count comparisons and the need
// for some change.
INSTANTIATE_TEST_SUITE_P(
    EveryTask, ChangeSummaryOfARun,
    ::testing::Values(
        TaskCase{TaskKind::Axlebreaker, with([](auto&) {}), {Change::RoadLost, Change::MudGained, Change::TrailAdded}},
        TaskCase{TaskKind::Cragheaver, with([](auto&) {}), {Change::Raised}},
        TaskCase{TaskKind::Daubster, with([](auto&) {}), {Change::MudGained}},
        TaskCase{
            TaskKind::Flintscar, with([](auto& o) { o.hazardous = o.impassable = true; }), {Change::ImpassableAdded}},
        TaskCase{TaskKind::Hazemaker, with([](auto&) {}), {Change::SmokeUp}},
        TaskCase{TaskKind::Morassifier, with([](auto&) {}), {}},
        TaskCase{TaskKind::Sylvanwright,
                 with([](auto& o) { o.treeAdd = o.treeRemove = o.impassable = true; }),
                 {Change::TreesAdded, Change::TreesRemoved}}),
    [](const auto& info) { return std::string(tasks::taskName(info.param.task)); });

// Keys scripts read: one per kind, camelCase, none twice, and these never
// change once published.
TEST(ChangeSummary, EachKindHasItsOwnStableKey)
{
    // Starts with the key of the total, so a kind that reused it would fail the insert below.
    std::set<std::string_view> keys{HexesChangedKey};
    // Relies on the values of Change running from 0 to ChangeKinds - 1 without gaps.
    for (int k = 0; k < ChangeKinds; ++k) {
        const std::string_view key = changeKey(Change(k));
        // Must stop here on an empty key, as key[0] below would read past its end.
        ASSERT_FALSE(key.empty());
        EXPECT_TRUE(key[0] >= 'a' && key[0] <= 'z') << key;
        EXPECT_EQ(key.find_first_of(" _-"), std::string_view::npos) << key;
        EXPECT_TRUE(keys.insert(key).second) << key;
    }
    // The word order differs between keys ("gainedMud" but "roadLost"); making them uniform would
    // break the scripts that read them.
    EXPECT_EQ(changeKey(Change::MudGained), "gainedMud");
    EXPECT_EQ(changeKey(Change::RoadLost), "roadLost");
    EXPECT_EQ(changeKey(Change::SmokeUp), "smokeUp");
    EXPECT_EQ(changeKey(Change::OtherBytes), "otherBytes");
}

// A comparison that found nothing says why, by the run's Chance.
TEST(ChangeSummary, NothingChangedSaysWhy)
{
    struct Case {
        // With no chance given, the wording is that of a nonzero one.
        std::optional<int> chance;
        std::string expected;
    };
    const MapComparison same;
    for (const Case& c :
         {Case{0, "no hex changed: Chance 0"}, Case{50, "no hex qualified"}, Case{std::nullopt, "no hex qualified"}}) {
        const ChangeSummary summary = summarize(same, c.chance);
        EXPECT_EQ(summary.hexesChanged, 0);
        // The reason stands alone, with no "0 hexes changed" line before it.
        EXPECT_EQ(summary.lines(), std::vector<std::string>{c.expected});
        EXPECT_EQ(summary.shortForm(), c.expected);
    }
}

// The short form names two kinds at most and counts the rest.
TEST(ChangeSummary, TheShortFormNamesTheFirstKinds)
{
    struct Case {
        std::vector<std::pair<Change, int>> kinds;
        int hexes;
        std::string expected;
    };
    // Kinds can add up to more than the hexes, as one hex may count under several: 12 + 10 + 4 + 2
    // is 28 over 14 hexes. "+2 more" counts the kinds left out, four less the two named, not their
    // 6 hexes.
    const std::vector<Case> cases{
        {{{Change::MudGained, 1}}, 1, "1 hex: gained mud 1"},
        {{{Change::RoadLost, 12}, {Change::MudGained, 10}}, 12, "12 hexes: lost road 12, gained mud 10"},
        {{{Change::RoadLost, 12}, {Change::MudGained, 10}, {Change::TrailAdded, 4}, {Change::Raised, 2}},
         14,
         "14 hexes: lost road 12, gained mud 10, +2 more"},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so no counts carry over from the one before.
        MapComparison comparison;
        comparison.changedHexes = c.hexes;
        // Counts are stored by the value of Change, so the order in which a case lists its kinds
        // does not reach the summary.
        for (const auto& [change, count] : c.kinds)
            comparison.changeCounts[static_cast<size_t>(change)] = count;
        EXPECT_EQ(summarize(comparison, 50).shortForm(), c.expected);
    }
}

} // namespace
} // namespace rutmire::changes
