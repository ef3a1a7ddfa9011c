/*
 * Turns the per-kind counts of a map comparison into text for people and keys for scripts. A run
 * enters through compareRun, which compares its two maps and passes the result to summarize. That
 * keeps the kinds with a count above zero, and lines and shortForm then format them without
 * looking at the maps again.
 */
#include "change_summary.h"

#include <array>
#include <utility>

#include "map_layers.h"

namespace rutmire::changes {

namespace {

// One key per kind, in the order of Change.
constexpr std::array<std::string_view, ChangeKinds> ChangeKeys{{
    "impassableAdded",
    "wallsAdded",
    "roadLost",
    "treesAdded",
    "treesRemoved",
    "gainedMud",
    "lostMud",
    "roughAdded",
    "trailAdded",
    "waterRemoved",
    "smokeUp",
    "smokeDown",
    "treesRetyped",
    "treeDensity",
    "imageChanged",
    "raised",
    "lowered",
    "otherBytes",
}};

// A list of runs shows this many kinds at most, the rest as "+N more".
constexpr size_t ShortFormKinds = 2;

std::string hexes(int count) { return std::to_string(count) + (count == 1 ? " hex" : " hexes"); }

} // namespace

// The enum value is the index, unchecked, so a kind added or moved in Change needs the same edit
// in ChangeKeys; a missing entry at the end would compile and give an empty key.
std::string_view changeKey(Change change) { return ChangeKeys[static_cast<size_t>(change)]; }

int ChangeSummary::count(Change change) const
{
    for (const KindCount& kind : kinds)
        if (kind.change == change)
            return kind.hexes;
    return 0;
}

std::vector<std::string> ChangeSummary::lines() const
{
    if (hexesChanged == 0)
        return {nothing};
    std::vector<std::string> text{hexes(hexesChanged) + " changed"};
    for (const KindCount& kind : kinds)
        text.push_back("  " + std::string(changeName(kind.change)) + ": " + std::to_string(kind.hexes));
    return text;
}

std::string ChangeSummary::shortForm() const
{
    if (hexesChanged == 0)
        return nothing;
    std::string text = hexes(hexesChanged);
    // Takes the first kinds in Change order, not the largest: with roadLost 12, gainedMud 400 and
    // raised 5, the text names the first two and ends in "+1 more".
    for (size_t i = 0; i < kinds.size() && i < ShortFormKinds; ++i)
        text +=
            (i == 0 ? ": " : ", ") + std::string(changeName(kinds[i].change)) + " " + std::to_string(kinds[i].hexes);
    if (kinds.size() > ShortFormKinds)
        text += ", +" + std::to_string(kinds.size() - ShortFormKinds) + " more";
    return text;
}

ChangeSummary summarize(const MapComparison& comparison, std::optional<int> chance)
{
    ChangeSummary summary;
    summary.hexesChanged = comparison.changedHexes;
    for (int k = 0; k < ChangeKinds; ++k)
        if (const int count = comparison.changeCounts[static_cast<size_t>(k)]; count > 0)
            summary.kinds.push_back({Change(k), count});
    // An empty `chance` does not equal 0, so a task without one gets "no hex qualified".
    if (summary.hexesChanged == 0)
        // With Chance 0 no hex could be picked; otherwise none was eligible.
        summary.nothing = chance == 0 ? "no hex changed: Chance 0" : "no hex qualified";
    return summary;
}

ComparedRun compareRun(EditedMap& maps, std::optional<int> chance)
{
    // Must come before takeWrittenMap, which empties `maps`.
    MapComparison comparison = compareMaps(maps);
    ChangeSummary summary = summarize(comparison, chance);
    return {maps.takeWrittenMap(), std::move(comparison), std::move(summary)};
}

} // namespace rutmire::changes
