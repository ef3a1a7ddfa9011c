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

// Where a map's records and tree images lie, found once for all its hexes;
// or, as well, a run's lists of the records and tree images it replaced.
struct EntryLayers {
    const uint8_t* records;
    const uint8_t* trees;

    explicit EntryLayers(const MapLayers& map)
        : records(map.layer(AttributeRecords).data())
        , trees(map.layer(TreeLayer).data())
    {}
    EntryLayers(const uint8_t* recordList, const uint8_t* treeList) : records(recordList), trees(treeList) {}

    mapfile::AttributeRecord record(size_t at) const
    {
        // A view for reading, as MapLayers::record gives.
        return mapfile::AttributeRecord(const_cast<uint8_t*>(records) + mapfile::AttributeRecordBytes * at);
    }
    mapfile::ImageCode tree(size_t at) const { return mapfile::ImageCode{trees[2 * at], trees[2 * at + 1]}; }
    HexEntries at(hexgrid::HexIndex hex) const
    {
        return HexEntries{record(static_cast<size_t>(hex)), tree(static_cast<size_t>(hex))};
    }
};

bool isWoods(const HexEntries& hex) { return hex.record.hasTrees() || hasTreeImage(hex.tree); }

// The kinds of change between two attribute records. Each kind accounts for
// the bits it names (a gain or a loss, as its name says); a difference left
// over, such as walls or a road taken away or an unnamed bit, is OtherBytes.
// When the hex gained or lost woods, the tree bit, cover height and density
// went with them. Bytes 0 to 3, the named bits, are taken as one word.
ChangeSet attributeChanges(const mapfile::AttributeRecord& was, const mapfile::AttributeRecord& is, bool woodsChanged)
{
    const auto word = [](const uint8_t* bytes) {
        return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
               static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    };
    const uint32_t before = word(was.bytes());
    const uint32_t after = word(is.bytes());
    const uint32_t gained = ~before & after;
    const uint32_t lost = before & ~after;
    ChangeSet set = 0;
    uint32_t explained = 0;
    // A kind found where `byte` gained (or lost) any of `bits`.
    const auto bits = [&](uint32_t moved, int byte, uint8_t mask, Change change) {
        const uint32_t found = moved & (uint32_t{mask} << (8 * byte));
        set |= found != 0 ? changeBit(change) : 0;
        explained |= found;
    };
    using namespace mapfile::Attr;
    bits(gained, 2, Impassable, Change::ImpassableAdded);
    bits(gained, 3, BocageAndWall, Change::WallsAdded);
    bits(lost, 0, SecondaryRoad, Change::RoadLost);
    bits(gained, 1, Mud, Change::MudGained);
    bits(lost, 1, Mud, Change::MudLost);
    bits(gained, 1, Rough, Change::RoughAdded);
    bits(gained, 3, Trail, Change::TrailAdded);
    bits(lost, 0, Water0, Change::WaterRemoved);
    bits(lost, 1, Water1, Change::WaterRemoved);
    bits(lost, 2, Water2, Change::WaterRemoved);
    if (woodsChanged)
        explained |= Trees;
    bool unexplained = ((before ^ after) & ~explained) != 0;

    // The fields move as wholes: smoke and elevation up or down, density
    // (or cover height and density, with the woods).
    if (was.smokeLevel() != is.smokeLevel())
        set |= changeBit(is.smokeLevel() > was.smokeLevel() ? Change::SmokeUp : Change::SmokeDown);
    if (was.elevation() != is.elevation())
        set |= changeBit(is.elevation() > was.elevation() ? Change::Raised : Change::Lowered);
    const uint8_t* const w = was.bytes();
    const uint8_t* const n = is.bytes();
    if (!woodsChanged) {
        if (was.treeDensity() != is.treeDensity())
            set |= changeBit(Change::DensityChanged);
        unexplained =
            unexplained || w[CoverHeightByte] != n[CoverHeightByte] || w[CoverHeightByte + 1] != n[CoverHeightByte + 1];
    }
    constexpr int FirstUnnamed = SmokeLevelByte + 1;
    unexplained = unexplained ||
                  std::memcmp(w + FirstUnnamed, n + FirstUnnamed, mapfile::AttributeRecordBytes - FirstUnnamed) != 0;
    return unexplained ? set | changeBit(Change::OtherBytes) : set;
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

// The image layers but the tree layer, and the layers that are neither
// images nor records.
constexpr LayerSet layersWhere(bool (*belongs)(int32_t))
{
    LayerSet set = 0;
    for (const int32_t type : PerHexSectionTypes)
        set = static_cast<LayerSet>(set | (belongs(type) ? layerBit(type) : 0));
    return set;
}
constexpr LayerSet OtherImageLayers =
    layersWhere([](int32_t type) { return mapfile::isImageLayer(type) && type != TreeLayer; });
constexpr LayerSet OtherLayers =
    layersWhere([](int32_t type) { return !mapfile::isImageLayer(type) && type != AttributeRecords; });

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
    // Woods come and go by the tree bit or a tree image.
    const bool woodsBefore = isWoods(was);
    const bool woodsAfter = isWoods(is);
    const bool woodsChanged = woodsBefore != woodsAfter;
    ChangeSet set = 0;
    if (woodsChanged)
        set |= changeBit(woodsAfter ? Change::TreesAdded : Change::TreesRemoved);
    if ((layers & layerBit(AttributeRecords)) != 0)
        set |= attributeChanges(was.record, is.record, woodsChanged);
    if ((layers & layerBit(TreeLayer)) != 0) {
        // A tree image that came or went with the woods is theirs.
        if (hasTreeImage(was.tree) && hasTreeImage(is.tree))
            set |= changeBit(Change::TreesRetyped);
        else if (!woodsChanged)
            set |= changeBit(Change::ImageChanged);
    }
    if ((layers & OtherImageLayers) != 0)
        set |= changeBit(Change::ImageChanged);
    if ((layers & OtherLayers) != 0)
        set |= changeBit(Change::OtherBytes);
    // Bytes differ, so some kind is always found.
    return set != 0 ? set : changeBit(Change::OtherBytes);
}

// Turns the section types marked in comparison.changes into the kinds of
// change found there, and counts them. `wasAt(hex, layers)` gives the hex's
// entries as they were; it is asked in hex order, once for each hex marked.
template <class WasAt>
void findChanges(MapComparison& comparison, const EntryLayers& after, WasAt&& wasAt)
{
    for (hexgrid::HexIndex hex = 0; hex < hexgrid::HexCount; ++hex) {
        ChangeSet& set = comparison.changes[static_cast<size_t>(hex)];
        if (set == 0)
            continue;
        const auto layers = static_cast<LayerSet>(set);
        set = hexChanges(wasAt(hex, layers), after.at(hex), layers);
        ++comparison.changedHexes;
        ++comparison.markedCounts[static_cast<size_t>(std::countr_zero(set))];
        for (ChangeSet kinds = set; kinds != 0; kinds &= kinds - 1)
            ++comparison.changeCounts[static_cast<size_t>(std::countr_zero(kinds))];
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
    const EntryLayers was(before);
    findChanges(comparison, EntryLayers(after), [&](hexgrid::HexIndex hex, LayerSet) { return was.at(hex); });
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
    const EntryLayers replaced(map.replaced(AttributeRecords).entries.data(), map.replaced(TreeLayer).entries.data());
    constexpr LayerSet recordBit = layerBit(AttributeRecords);
    constexpr LayerSet treeBit = layerBit(TreeLayer);
    size_t nextRecord = 0;
    size_t nextTree = 0;
    const EntryLayers is(after);
    findChanges(comparison, is, [&](hexgrid::HexIndex hex, LayerSet layers) {
        HexEntries was = is.at(hex);
        if ((layers & recordBit) != 0)
            was.record = replaced.record(nextRecord++);
        if ((layers & treeBit) != 0)
            was.tree = replaced.tree(nextTree++);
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
