// What differs between two maps, hex by hex: every hex whose bytes differ in
// any per-hex section, with the kinds of change found there and the one kind
// its mark in a picture shows.
#pragma once

#include <array>
#include <bit>
#include <cassert>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "edited_map.h"
#include "map_layers.h"
#include "hexgrid/grid.h"

namespace rutmire::changes {

// In the order a hex's mark is chosen: a hex with several changes is marked
// by the first of them. Changes a designer looks for come first; raising,
// which Cragheaver does to every hex, and plain image or byte changes last.
enum class Change : uint8_t {
    ImpassableAdded,
    WallsAdded,
    RoadLost,
    TreesAdded,
    TreesRemoved,
    MudGained,
    MudLost,
    RoughAdded,
    TrailAdded,
    WaterRemoved,
    SmokeUp,
    SmokeDown,
    TreesRetyped,   // still a tree image, another one
    DensityChanged, // tree density
    ImageChanged,   // any other image of section types 2 to 7
    Raised,
    Lowered,
    OtherBytes, // anything else: other attribute bytes, image lists, hex codes
};
constexpr int ChangeKinds = 18;

// "gained mud", "lost road", "smoke up", ...
std::string_view changeName(Change change);

using ChangeSet = uint32_t; // bit k: Change k
constexpr ChangeSet changeBit(Change change) { return ChangeSet{1} << static_cast<int>(change); }

struct MapComparison {
    // Per hex: the kinds of change found; 0 where the bytes are the same.
    std::vector<ChangeSet> changes = std::vector<ChangeSet>(hexgrid::HexCount, 0);
    // Hexes marked with each kind; they add up to changedHexes.
    std::array<int, ChangeKinds> markedCounts{};
    // Hexes showing each kind of change, marked with it or not.
    std::array<int, ChangeKinds> changeCounts{};
    int changedHexes = 0;

    bool changed(hexgrid::HexIndex hex) const { return changes[static_cast<size_t>(hex)] != 0; }
    // The kind the hex's mark shows: the first of its kinds of change. Only
    // for a hex that changed.
    Change mark(hexgrid::HexIndex hex) const
    {
        assert(changed(hex));
        return static_cast<Change>(std::countr_zero(changes[static_cast<size_t>(hex)]));
    }
};

// The changes from `before` to `after`.
MapComparison compareMaps(const MapLayers& before, const MapLayers& after);
// The changes a run made, from the map it read to the one it wrote; the same
// as compareMaps(map.readMap(), map.writtenMap()).
MapComparison compareMaps(const EditedMap& map);

// The counts as lines of text: "hexes that differ: 412", then one line per
// kind found, "  gained mud: 400 (398 marked)".
std::string describeComparison(const MapComparison& comparison);

} // namespace rutmire::changes
