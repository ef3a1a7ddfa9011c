#include "map_comparison.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>
#include <vector>

#include "mapfile/page_sets.h"

namespace rutmire::changes {

namespace {

using mapfile::SectionType::AttributeRecords;
using mapfile::SectionType::TreeLayer;

constexpr int CoverHeightByte = 6; // and 7
constexpr int ElevationByte = 4;   // and 5
constexpr int TreeDensityByte = 8;
constexpr int SmokeLevelByte = 9;

bool hasTreeImage(mapfile::ImageCode code)
{
    return !mapfile::isNoImage(code) && mapfile::isMember(mapfile::ImagePage(code), mapfile::TreePages);
}

// What a hex's kinds of change are told from besides which of its sections
// differ: its attribute record and its tree image, in one of the two maps.
struct HexEntries {
    mapfile::AttributeRecord record;
    mapfile::ImageCode tree;
};

HexEntries hexEntries(const MapLayers& map, hexgrid::HexIndex hex)
{
    return HexEntries{map.record(hex), map.imageCode(TreeLayer, hex)};
}

bool isWoods(const HexEntries& hex) { return hex.record.hasTrees() || hasTreeImage(hex.tree); }

// The kinds of change between two attribute records. Each kind accounts for
// the bits it names (a gain or a loss, as its name says); a difference left
// over, such as walls or a road taken away or an unnamed bit, is OtherBytes.
// When the hex gained or lost woods, the tree bit, cover height and density
// went with them.
ChangeSet attributeChanges(const mapfile::AttributeRecord& was, const mapfile::AttributeRecord& is, bool woodsChanged)
{
    std::array<uint8_t, mapfile::AttributeRecordBytes> unexplained{};
    for (int i = 0; i < mapfile::AttributeRecordBytes; ++i)
        unexplained[static_cast<size_t>(i)] = was.byte(i) ^ is.byte(i);
    ChangeSet set = 0;
    // A kind found where `byte` gained (or lost) any of `bits`.
    auto bits = [&](int byte, uint8_t mask, bool gain, Change change) {
        const uint8_t moved = static_cast<uint8_t>((gain ? ~was.byte(byte) & is.byte(byte) : was.byte(byte) & ~is.byte(byte)) & mask);
        if (moved == 0)
            return;
        set |= changeBit(change);
        unexplained[static_cast<size_t>(byte)] &= static_cast<uint8_t>(~moved);
    };
    // A kind found where a whole field moved up or down.
    auto field = [&](int first, int count, int before, int after, Change up, Change down) {
        if (before == after)
            return;
        set |= changeBit(after > before ? up : down);
        for (int i = first; i < first + count; ++i)
            unexplained[static_cast<size_t>(i)] = 0;
    };
    using namespace mapfile::Attr;
    bits(2, Impassable, true, Change::ImpassableAdded);
    bits(3, BocageAndWall, true, Change::WallsAdded);
    bits(0, SecondaryRoad, false, Change::RoadLost);
    bits(1, Mud, true, Change::MudGained);
    bits(1, Mud, false, Change::MudLost);
    bits(1, Rough, true, Change::RoughAdded);
    bits(3, Trail, true, Change::TrailAdded);
    bits(0, Water0, false, Change::WaterRemoved);
    bits(1, Water1, false, Change::WaterRemoved);
    bits(2, Water2, false, Change::WaterRemoved);
    field(SmokeLevelByte, 1, was.smokeLevel(), is.smokeLevel(), Change::SmokeUp, Change::SmokeDown);
    field(ElevationByte, 2, was.elevation(), is.elevation(), Change::Raised, Change::Lowered);
    if (woodsChanged) {
        unexplained[0] &= static_cast<uint8_t>(~Trees);
        unexplained[CoverHeightByte] = unexplained[CoverHeightByte + 1] = unexplained[TreeDensityByte] = 0;
    } else {
        field(TreeDensityByte, 1, was.treeDensity(), is.treeDensity(), Change::DensityChanged, Change::DensityChanged);
    }
    if (std::any_of(unexplained.begin(), unexplained.end(), [](uint8_t b) { return b != 0; }))
        set |= changeBit(Change::OtherBytes);
    return set;
}

// Which of the per-hex section types (bit i for PerHexSectionTypes[i])
// differ anywhere between the two maps. A run changes a few of them; in the
// others no hex can differ, and no hex is looked at. Nine types: 16 bits.
using LayerSet = uint16_t;
static_assert(PerHexSectionTypes.size() <= 16);

constexpr LayerSet layerBit(int32_t sectionType)
{
    const auto at = std::find(PerHexSectionTypes.begin(), PerHexSectionTypes.end(), sectionType);
    return static_cast<LayerSet>(1u << (at - PerHexSectionTypes.begin()));
}

LayerSet differingLayers(const MapLayers& before, const MapLayers& after)
{
    LayerSet set = 0;
    for (size_t i = 0; i < PerHexSectionTypes.size(); ++i)
        if (!std::ranges::equal(before.layer(PerHexSectionTypes[i]), after.layer(PerHexSectionTypes[i])))
            set = static_cast<LayerSet>(set | (1u << i));
    return set;
}

// Marks in `hexes`, per hex, the per-hex section types in `layers` in which
// its bytes differ (bit i for PerHexSectionTypes[i]). Each layer is scanned
// once, entry by entry of its own fixed size.
void markDifferingLayers(const MapLayers& before, const MapLayers& after, LayerSet layers,
                         std::vector<ChangeSet>& hexes)
{
    const auto scan = [&]<size_t Size>(size_t i) {
        const uint8_t* was = before.layer(PerHexSectionTypes[i]).data();
        const uint8_t* is = after.layer(PerHexSectionTypes[i]).data();
        for (size_t hex = 0; hex < hexes.size(); ++hex)
            if (std::memcmp(was + Size * hex, is + Size * hex, Size) != 0)
                hexes[hex] |= ChangeSet{1} << i;
    };
    for (size_t i = 0; i < PerHexSectionTypes.size(); ++i) {
        if ((layers & (1u << i)) == 0)
            continue;
        switch (entryBytes(PerHexSectionTypes[i])) {
        case 1: scan.operator()<1>(i); break;
        case 2: scan.operator()<2>(i); break;
        case 14: scan.operator()<14>(i); break;
        case 20: scan.operator()<20>(i); break;
        default: assert(!"a per-hex layout of another size");
        }
    }
}

// The kinds of change of a hex whose bytes differ in `layers`, from what it
// was to what it is.
ChangeSet hexChanges(const HexEntries& was, const HexEntries& is, LayerSet layers)
{
    auto same = [&](size_t i) { return (layers & (1u << i)) == 0; };

    // Woods come and go by the tree bit or a tree image.
    const bool woodsBefore = isWoods(was);
    const bool woodsAfter = isWoods(is);
    const bool woodsChanged = woodsBefore != woodsAfter;
    ChangeSet set = 0;
    if (woodsChanged)
        set |= changeBit(woodsAfter ? Change::TreesAdded : Change::TreesRemoved);
    for (size_t i = 0; i < PerHexSectionTypes.size(); ++i) {
        const int32_t type = PerHexSectionTypes[i];
        if (same(i))
            continue;
        if (type == AttributeRecords) {
            set |= attributeChanges(was.record, is.record, woodsChanged);
        } else if (type == TreeLayer) {
            // A tree image that came or went with the woods is theirs.
            if (hasTreeImage(was.tree) && hasTreeImage(is.tree))
                set |= changeBit(Change::TreesRetyped);
            else if (!woodsChanged)
                set |= changeBit(Change::ImageChanged);
        } else if (mapfile::isImageLayer(type)) {
            set |= changeBit(Change::ImageChanged);
        } else {
            set |= changeBit(Change::OtherBytes);
        }
    }
    // Bytes differ, so some kind is always found.
    return set != 0 ? set : changeBit(Change::OtherBytes);
}

// Turns the section types marked in comparison.changes into the kinds of
// change found there, and counts them. `wasAt(hex, layers)` gives the hex's
// entries as they were; it is asked in hex order, once for each hex marked.
template <class WasAt>
void findChanges(MapComparison& comparison, const MapLayers& after, WasAt&& wasAt)
{
    for (hexgrid::HexIndex hex = 0; hex < hexgrid::HexCount; ++hex) {
        ChangeSet& set = comparison.changes[static_cast<size_t>(hex)];
        if (set == 0)
            continue;
        const auto layers = static_cast<LayerSet>(set);
        set = hexChanges(wasAt(hex, layers), hexEntries(after, hex), layers);
        ++comparison.changedHexes;
        ++comparison.markedCounts[static_cast<size_t>(std::countr_zero(set))];
        for (int k = 0; k < ChangeKinds; ++k)
            if ((set & changeBit(static_cast<Change>(k))) != 0)
                ++comparison.changeCounts[static_cast<size_t>(k)];
    }
}

// One name per kind, in the order of Change.
constexpr std::array<std::string_view, ChangeKinds> ChangeNames{{
    "impassable added",
    "walls added",
    "lost road",
    "trees added",
    "trees removed",
    "gained mud",
    "lost mud",
    "rough added",
    "trail added",
    "water removed",
    "smoke up",
    "smoke down",
    "trees retyped",
    "tree density",
    "image changed",
    "raised",
    "lowered",
    "other bytes",
}};

} // namespace

std::string_view changeName(Change change) { return ChangeNames[static_cast<size_t>(change)]; }

MapComparison compareMaps(const MapLayers& before, const MapLayers& after)
{
    MapComparison comparison;
    const LayerSet layers = differingLayers(before, after);
    if (layers == 0)
        return comparison;
    markDifferingLayers(before, after, layers, comparison.changes);
    findChanges(comparison, after, [&](hexgrid::HexIndex hex, LayerSet) { return hexEntries(before, hex); });
    return comparison;
}

MapComparison compareMaps(const EditedMap& map)
{
    MapComparison comparison;
    const MapLayers& after = map.writtenMap();
    for (size_t i = 0; i < PerHexSectionTypes.size(); ++i) {
        const std::vector<uint64_t>& hexes = map.replaced(PerHexSectionTypes[i]).hexes;
        for (size_t word = 0; word < hexes.size(); ++word)
            for (uint64_t bits = hexes[word]; bits != 0; bits &= bits - 1)
                comparison.changes[64 * word + static_cast<size_t>(std::countr_zero(bits))] |= ChangeSet{1} << i;
    }
    // The replaced records and tree images, taken in hex order.
    const std::vector<uint8_t>& records = map.replaced(AttributeRecords).entries;
    const std::vector<uint8_t>& trees = map.replaced(TreeLayer).entries;
    constexpr LayerSet recordBit = layerBit(AttributeRecords);
    constexpr LayerSet treeBit = layerBit(TreeLayer);
    size_t nextRecord = 0;
    size_t nextTree = 0;
    findChanges(comparison, after, [&](hexgrid::HexIndex hex, LayerSet layers) {
        HexEntries was = hexEntries(after, hex);
        if ((layers & recordBit) != 0)
            // A view for reading, as MapLayers::record gives.
            was.record = mapfile::AttributeRecord(const_cast<uint8_t*>(records.data()) +
                                                  mapfile::AttributeRecordBytes * nextRecord++);
        if ((layers & treeBit) != 0) {
            was.tree = mapfile::ImageCode{trees[2 * nextTree], trees[2 * nextTree + 1]};
            ++nextTree;
        }
        return was;
    });
    return comparison;
}

std::string describeComparison(const MapComparison& comparison)
{
    std::string text = "hexes that differ: " + std::to_string(comparison.changedHexes) + "\n";
    for (int k = 0; k < ChangeKinds; ++k) {
        const int all = comparison.changeCounts[static_cast<size_t>(k)];
        if (all > 0)
            text += "  " + std::string(changeName(Change(k))) + ": " + std::to_string(all) + " (" +
                    std::to_string(comparison.markedCounts[static_cast<size_t>(k)]) + " marked)\n";
    }
    return text;
}

} // namespace rutmire::changes
