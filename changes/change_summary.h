// What a run changed, in the designer's words: the hexes that differ, how
// many show each kind of change found, or why none changed. The command line
// and the window both say it this way.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "edited_map.h"
#include "map_comparison.h"
#include "map_layers.h"

namespace rutmire::changes {

// The key a script reads a kind's count under: "gainedMud", "roadLost", ...
// Keys never change once published, whatever the names become.
std::string_view changeKey(Change change);
// The key of the hexes that differ in all.
inline constexpr std::string_view HexesChangedKey = "hexesChanged";

struct KindCount {
    Change change = Change::OtherBytes;
    int hexes = 0;
};

struct ChangeSummary {
    int hexesChanged = 0;
    // The kinds found, in the order of Change, with the hexes showing each
    // (a hex with two kinds counts under both).
    std::vector<KindCount> kinds;
    // Set when no hex changed: "no hex changed: Chance 0" or "no hex qualified".
    std::string nothing;

    // Hexes showing `change`; 0 for a kind not found.
    int count(Change change) const;
    // "412 hexes changed", then "  gained mud: 400" per kind found; or the
    // one line of `nothing`.
    std::vector<std::string> lines() const;
    // One short line for a list of runs: "412 hexes: gained mud 400, lost
    // road 12, +2 more", or `nothing`.
    std::string shortForm() const;
};

// `chance` is the run's Chance where its task uses one, so that a run that
// changed nothing because Chance was 0 says so.
ChangeSummary summarize(const MapComparison& comparison, std::optional<int> chance);

// What a run changed, from both maps as it read and wrote them: the map
// written (what a picture of the changes is drawn on), the comparison and
// its summary.
struct ComparedRun {
    MapLayers after;
    MapComparison comparison;
    ChangeSummary summary;
};

// Both maps of a run compared once; the map as written moves out of `maps`
// into the result, which leaves `maps` as a new EditedMap.
ComparedRun compareRun(EditedMap& maps, std::optional<int> chance);

} // namespace rutmire::changes
