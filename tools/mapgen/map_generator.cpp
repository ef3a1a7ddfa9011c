// How a generated map is made.
//
// The map is drawn as a landscape first and stored as the game's sections
// afterwards. Elevation comes from a handful of rounded hills summed over a
// flat plain (integer arithmetic only, so every platform gets the same
// metres), with a valley carved along a river that runs from the north edge to
// the south edge, and a lake sunk into a basin. Every hex then gets a ground
// image of the climate: the low page on the plain, the raised page on hills,
// and the slope images (31..35) where a hex looks up at higher ground. Onto
// that come, in this order, patches of rough ground, woods, swamp and marsh
// beside the water, a few stretches of plain mud, secondary roads across the
// map (one primary road too), villages along the roads, hedges and other
// features, lift-marked hill tops with their raised images, and clouds of
// smoke. Finally each hex's image list is filled from its images and its hex
// code is chosen from its base page, with the codes the game raises by rule.
// The same seed gives the same landscape in every climate; only the images
// and codes differ. Most hexes stay clear: open ground with no attribute bit.

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <memory>

#include "map_generator.h"
#include "hexgrid/grid.h"
#include "hexgrid/random_source.h"
#include "mapfile/attribute_record.h"
#include "mapfile/image_code.h"
#include "mapfile/image_list.h"
#include "mapfile/scenario.h"
#include "mapfile/section_types.h"

namespace rutmire::mapgen {

namespace {

using hexgrid::FindNeighbours;
using hexgrid::HexCount;
using hexgrid::HexIndex;
using hexgrid::MapColumns;
using hexgrid::MapRows;
using hexgrid::OffMap;
using hexgrid::RandomSource;
using mapfile::AttributeLayer;
using mapfile::ImageCode;
using mapfile::ImageLayer;
using mapfile::makeImageCode;

// The image pages a climate draws its terrain from.
struct ClimatePages {
    uint8_t ground;      // open plain; also water, slopes
    uint8_t raised;      // open ground on hills
    uint8_t rough;       // rough ground on the plain
    uint8_t roughRaised; // rough ground on hills
    uint8_t swamp;       // swamp and marsh
    uint8_t trees;       // tree images at tree height
};

// The rough and swamp pages each climate is drawn with here; its open ground
// and its trees are the climate's own (mapfile/climate.h).
struct RoughAndSwampPages {
    uint8_t rough;
    uint8_t roughRaised;
    uint8_t swamp;
};
// rough roughRaised swamp, in the order of mapfile::Climate
constexpr std::array<RoughAndSwampPages, mapfile::ClimateCount> RoughAndSwampByClimate{{
    /* summer */ {2, 3, 5},
    /* winter */ {12, 13, 16},
    /* desert */ {18, 19, 57},
    /* jungle */ {72, 73, 57},
    /* rough  */ {2, 3, 5},
}};

ClimatePages pagesFor(Climate climate)
{
    const mapfile::ClimateFacts& facts = mapfile::climateFacts(climate);
    const RoughAndSwampPages& own = RoughAndSwampByClimate[static_cast<size_t>(climate)];
    return ClimatePages{facts.groundPage, facts.raisedPage, own.rough, own.roughRaised, own.swamp, facts.treePage};
}

// Hex codes by base page: flat ground, slope, high ground. These are the codes
// the game replaces when a map is raised, so that raising has work to do.
struct HexCodeFamily {
    uint8_t page;
    std::array<uint8_t, 3> codes;
};

// page  flat slope high
constexpr std::array<HexCodeFamily, 21> HexCodeFamilies{{
    {0, {1, 2, 3}},        {1, {1, 2, 3}},        {2, {5, 6, 7}},        {3, {5, 6, 7}},        {5, {10, 143, 144}},
    {10, {18, 19, 20}},    {11, {18, 19, 20}},    {12, {22, 23, 24}},    {13, {22, 23, 24}},    {16, {165, 166, 167}},
    {18, {32, 33, 34}},    {19, {32, 33, 34}},    {20, {36, 37, 38}},    {21, {36, 37, 38}},    {57, {139, 140, 141}},
    {70, {116, 117, 118}}, {71, {116, 117, 118}}, {72, {127, 128, 129}}, {73, {127, 128, 129}}, {76, {120, 121, 122}},
    {77, {120, 121, 122}},
}};

// Village ground pages and the two village codes that take the climate's own
// code when raised.
constexpr std::array<uint8_t, 3> VillagePages{28, 48, 49};
constexpr std::array<uint8_t, 2> VillageCodes{47, 51};
// Water codes, which no raise rule touches.
constexpr uint8_t DeepWaterCode = 201;
constexpr uint8_t ShallowWaterCode = 202;
constexpr uint8_t RiverCode = 203;

// Pages of the other images the generator places.
constexpr uint8_t BridgePage = 6;        // feature
constexpr uint8_t HillFeaturePage = 34;  // feature
constexpr uint8_t LakeFeaturePage = 36;  // feature
constexpr uint8_t RiverFeaturePage = 37; // feature, rough water
constexpr uint8_t FordFeaturePage = 55;  // feature, rough water
constexpr uint8_t RoadPage = 42;
constexpr uint8_t PrimaryRoadPage = 43;
constexpr uint8_t FirstBuildingPage = 44; // 44..46, features
constexpr uint8_t HedgePage = 54;         // feature
constexpr uint8_t SmokePage = 60;

// Attribute bits the generator sets that have no name in the system.
constexpr uint8_t PrimaryRoadBit = 0x80; // byte 0
constexpr uint8_t BuildingBit = 0x01;    // byte 2

constexpr int16_t TreeCoverHeight = 8;
constexpr int16_t SwampCoverHeight = -1;
constexpr int16_t MarshCoverHeight = -2;
// One elevation band is 25 metres; band 1 and up is drawn as high ground.
constexpr int BandMetres = 25;

enum class Kind : uint8_t { Open, River, Lake, Shore, Rough, Woods, Swamp, Mud, Road, Village };

// The landscape being drawn and the sections it is stored in.
struct Draft {
    Climate climate;
    ClimatePages pages;
    RandomSource random;
    std::array<int16_t, HexCount> elevation{};
    std::array<Kind, HexCount> kind{};
    std::array<uint8_t, HexCount> codeOverride{}; // 0: choose from the base page
    std::vector<HexIndex> river;
    std::vector<HexIndex> roads;
    std::vector<HexIndex> villageSquares; // the first hex of each village
    // Section types 2..7 at index 0..5.
    std::array<std::vector<uint8_t>, 6> layers;
    std::vector<uint8_t> attributes = blankAttributeLayer();
    std::vector<uint8_t> imageLists = blankImageListLayer();
    std::vector<uint8_t> hexCodes = blankHexCodeLayer();

    Draft(Climate c, uint64_t seed) : climate(c), pages(pagesFor(c)), random(seed)
    {
        layers[0] = blankImageLayer(makeImageCode(pages.ground, 0));
        for (size_t i = 1; i < layers.size(); ++i)
            layers[i] = blankImageLayer();
    }

    ImageLayer layer(int32_t sectionType) { return ImageLayer(layers[static_cast<size_t>(sectionType - 2)].data()); }
    mapfile::AttributeRecord record(HexIndex hex) { return AttributeLayer(attributes.data()).record(hex); }
    bool chance(int oneIn) { return random.RandomInt(oneIn) == 0; }
    HexIndex randomHex() { return random.RandomInt(HexCount); }
};

int columnOf(HexIndex hex) { return hex % MapColumns; }
int rowOf(HexIndex hex) { return hex / MapColumns; }

// Hex centres on an integer plane: columns 7 apart, rows 8 apart, odd columns
// half a row lower, close enough to a true hex layout for distances.
int64_t distanceSquared(HexIndex a, HexIndex b)
{
    const int64_t dx = 7 * (columnOf(a) - columnOf(b));
    const int64_t dy = (8 * rowOf(a) + 4 * (columnOf(a) % 2)) - (8 * rowOf(b) + 4 * (columnOf(b) % 2));
    return dx * dx + dy * dy;
}
constexpr int64_t HexStep = 8; // one hex on that plane

int bandOf(int elevation) { return elevation <= 0 ? 0 : elevation / BandMetres; }

bool isWater(Kind kind) { return kind == Kind::River || kind == Kind::Lake; }

void setCoverHeight(mapfile::AttributeRecord record, int16_t height)
{
    mapfile::writeInt16(record.bytes() + 6, height);
}

// A random hex that `allowed` accepts, or OffMap after 100 misses.
template <typename Allowed>
HexIndex randomHexWhere(Draft& draft, Allowed allowed)
{
    for (int tries = 0; tries < 100; ++tries) {
        const HexIndex h = draft.randomHex();
        if (allowed(h))
            return h;
    }
    return OffMap;
}

// A neighbour of one of `hexes` that `allowed` accepts, or OffMap after ten
// hexes without one.
template <typename Allowed>
HexIndex neighbourWhere(Draft& draft, const std::vector<HexIndex>& hexes, Allowed allowed)
{
    for (int tries = 0; tries < 10 && !hexes.empty(); ++tries) {
        const HexIndex from = hexes[static_cast<size_t>(draft.random.RandomInt(static_cast<int32_t>(hexes.size())))];
        for (const HexIndex n : FindNeighbours(from))
            if (n != OffMap && allowed(n))
                return n;
    }
    return OffMap;
}

// Grows a patch of up to `size` hexes from `seed` (none from OffMap) through
// neighbours that `allowed` accepts, by random steps from hexes already in
// the patch.
template <typename Allowed>
std::vector<HexIndex> growPatch(Draft& draft, HexIndex seed, int size, Allowed allowed)
{
    std::vector<HexIndex> patch;
    if (seed == OffMap || !allowed(seed))
        return patch;
    std::vector<uint8_t> inPatch(HexCount, 0);
    patch.push_back(seed);
    inPatch[static_cast<size_t>(seed)] = 1;
    for (int attempt = 0; attempt < size * 8 && static_cast<int>(patch.size()) < size; ++attempt) {
        const HexIndex from = patch[static_cast<size_t>(draft.random.RandomInt(static_cast<int32_t>(patch.size())))];
        const HexIndex next = FindNeighbours(from)[static_cast<size_t>(draft.random.RandomInt(6))];
        if (next == OffMap || inPatch[static_cast<size_t>(next)] || !allowed(next))
            continue;
        inPatch[static_cast<size_t>(next)] = 1;
        patch.push_back(next);
    }
    return patch;
}

// A random index 0..30, mostly among the first eight plain images.
int plainIndex(Draft& draft) { return draft.chance(4) ? draft.random.RandomInt(31) : draft.random.RandomInt(8); }

// ---- the landscape -----------------------------------------------------------

void raiseHills(Draft& draft)
{
    const int hills = 14 + draft.random.RandomInt(7);
    for (int k = 0; k < hills; ++k) {
        const HexIndex centre = draft.randomHex();
        const int64_t radius = HexStep * (8 + draft.random.RandomInt(23));
        const int64_t height = 20 + draft.random.RandomInt(61);
        const int64_t r2 = radius * radius;
        for (HexIndex h = 0; h < HexCount; ++h) {
            const int64_t d2 = distanceSquared(h, centre);
            if (d2 >= r2)
                continue;
            // A rounded cap: full height at the centre, flat at the rim.
            const int64_t t = r2 - d2;
            draft.elevation[static_cast<size_t>(h)] =
                static_cast<int16_t>(draft.elevation[static_cast<size_t>(h)] + height * t * t / (r2 * r2));
        }
    }
}

// The river winds south from the north edge; the land within 15 columns of it
// slopes down to the water.
void carveRiver(Draft& draft)
{
    std::array<int, MapRows> riverColumn{};
    int column = 40 + draft.random.RandomInt(160);
    int drift = 0;
    for (int row = 0; row < MapRows; ++row) {
        riverColumn[static_cast<size_t>(row)] = column;
        draft.river.push_back(row * MapColumns + column);
        if (draft.chance(4))
            drift = draft.random.RandomInt(3) - 1;
        const int next = std::clamp(column + drift, 5, MapColumns - 6);
        // A step sideways also takes the hex beside it in the same row, so the
        // water connects; now and then the river is two hexes wide anyway.
        if (next != column)
            draft.river.push_back(row * MapColumns + next);
        else if (draft.chance(5))
            draft.river.push_back(row * MapColumns + column + 1);
        column = next;
    }
    constexpr int ValleyColumns = 15;
    for (HexIndex h = 0; h < HexCount; ++h) {
        const int dx = std::abs(columnOf(h) - riverColumn[static_cast<size_t>(rowOf(h))]);
        if (dx < ValleyColumns)
            draft.elevation[static_cast<size_t>(h)] =
                static_cast<int16_t>(draft.elevation[static_cast<size_t>(h)] * dx / ValleyColumns);
    }
    for (const HexIndex h : draft.river) {
        draft.kind[static_cast<size_t>(h)] = Kind::River;
        draft.elevation[static_cast<size_t>(h)] = -10;
        draft.record(h).bytes()[2] |= mapfile::Attr::Water2;
    }
}

// A round lake: deep in the middle, shallow at the edge, a ring of shore below
// the water line (some of it marsh) and a basin around it.
void sinkLake(Draft& draft)
{
    HexIndex centre = draft.randomHex();
    for (int tries = 0; tries < 20 && draft.kind[static_cast<size_t>(centre)] != Kind::Open; ++tries)
        centre = draft.randomHex();
    const int64_t radius = HexStep * (3 + draft.random.RandomInt(4));
    for (HexIndex h = 0; h < HexCount; ++h) {
        if (isWater(draft.kind[static_cast<size_t>(h)]))
            continue;
        const int64_t d2 = distanceSquared(h, centre);
        auto record = draft.record(h);
        int16_t& elevation = draft.elevation[static_cast<size_t>(h)];
        if (d2 * 100 < radius * radius * 36) {
            draft.kind[static_cast<size_t>(h)] = Kind::Lake;
            elevation = -20;
            record.bytes()[0] |= mapfile::Attr::Water0;
        } else if (d2 < radius * radius) {
            draft.kind[static_cast<size_t>(h)] = Kind::Lake;
            elevation = -5;
            record.bytes()[1] |= mapfile::Attr::Water1;
        } else if (d2 * 100 < radius * radius * 169) {
            draft.kind[static_cast<size_t>(h)] = Kind::Shore;
            elevation = -2;
        } else if (d2 < 4 * radius * radius) {
            // The basin: rising from the shore to the land around it.
            int64_t d = radius;
            while (d * d < d2)
                ++d;
            elevation = static_cast<int16_t>(elevation * (d - radius) / radius);
        }
    }
}

void paintGround(Draft& draft)
{
    ImageLayer base = draft.layer(mapfile::SectionType::BaseLayer);
    for (HexIndex h = 0; h < HexCount; ++h) {
        const int band = bandOf(draft.elevation[static_cast<size_t>(h)]);
        const Kind kind = draft.kind[static_cast<size_t>(h)];
        if (kind == Kind::River) {
            base.setCode(h, makeImageCode(draft.pages.ground, 50 + draft.random.RandomInt(5)));
            continue;
        }
        if (kind == Kind::Lake) {
            const bool deep = draft.record(h).bytes()[0] & mapfile::Attr::Water0;
            base.setCode(h, makeImageCode(draft.pages.ground, (deep ? 40 : 45) + draft.random.RandomInt(5)));
            continue;
        }
        bool looksUp = false;
        for (const HexIndex n : FindNeighbours(h))
            if (n != OffMap && bandOf(draft.elevation[static_cast<size_t>(n)]) > band)
                looksUp = true;
        const uint8_t page = band > 0 ? draft.pages.raised : draft.pages.ground;
        base.setCode(h, makeImageCode(page, looksUp ? 31 + draft.random.RandomInt(5) : plainIndex(draft)));
    }
}

void scatterRough(Draft& draft)
{
    ImageLayer base = draft.layer(mapfile::SectionType::BaseLayer);
    ImageLayer top = draft.layer(mapfile::SectionType::Layer5);
    ImageLayer layer3 = draft.layer(mapfile::SectionType::Layer3);
    const int patches = 15 + draft.random.RandomInt(10);
    for (int k = 0; k < patches; ++k) {
        const auto open = [&](HexIndex h) { return draft.kind[static_cast<size_t>(h)] == Kind::Open; };
        const auto patch = growPatch(draft, randomHexWhere(draft, open), 5 + draft.random.RandomInt(40), open);
        for (const HexIndex h : patch) {
            draft.kind[static_cast<size_t>(h)] = Kind::Rough;
            const int index = base.index(h);
            const uint8_t page =
                bandOf(draft.elevation[static_cast<size_t>(h)]) > 0 ? draft.pages.roughRaised : draft.pages.rough;
            // Now and then the image and the attribute disagree, as in
            // hand-edited maps.
            if (!draft.chance(20))
                base.setCode(h, makeImageCode(page, index));
            if (!draft.chance(20))
                draft.record(h).setRough();
            if (draft.chance(6))
                top.setCode(h, makeImageCode(draft.pages.rough, 60 + draft.random.RandomInt(10))); // rocks
            else if (draft.chance(12))
                layer3.setCode(h, makeImageCode(HillFeaturePage, draft.random.RandomInt(20))); // boulders
        }
    }
}

void plantWoods(Draft& draft)
{
    ImageLayer trees = draft.layer(mapfile::SectionType::TreeLayer);
    const int patches = 35 + draft.random.RandomInt(20);
    for (int k = 0; k < patches; ++k) {
        const int density = 20 + draft.random.RandomInt(70);
        const auto open = [&](HexIndex h) { return draft.kind[static_cast<size_t>(h)] == Kind::Open; };
        const auto patch = growPatch(draft, randomHexWhere(draft, open), 1 + draft.random.RandomInt(150), open);
        for (const HexIndex h : patch) {
            draft.kind[static_cast<size_t>(h)] = Kind::Woods;
            trees.setCode(h, makeImageCode(draft.pages.trees, draft.random.RandomInt(36)));
            auto record = draft.record(h);
            record.setTrees();
            setCoverHeight(record, TreeCoverHeight);
            record.setTreeDensity(static_cast<uint8_t>(std::clamp(density + draft.random.RandomInt(11) - 5, 1, 100)));
        }
    }
}

void clearTrees(Draft& draft, HexIndex h)
{
    draft.layer(mapfile::SectionType::TreeLayer).setNoImage(h);
    auto record = draft.record(h);
    record.clearTrees();
    setCoverHeight(record, 0);
    record.setTreeDensity(0);
}

// Swamp and marsh lie beside the river and in the lake's shore: mud with a
// negative cover height, on the climate's swamp images.
void laySwamps(Draft& draft)
{
    ImageLayer base = draft.layer(mapfile::SectionType::BaseLayer);
    ImageLayer trees = draft.layer(mapfile::SectionType::TreeLayer);
    auto makeSwamp = [&](HexIndex h, bool marsh) {
        if (draft.kind[static_cast<size_t>(h)] == Kind::Woods) {
            clearTrees(draft, h);
            // Some swamps keep a tree image standing in them.
            if (draft.chance(5))
                trees.setCode(h, makeImageCode(draft.pages.trees, draft.random.RandomInt(36)));
        }
        draft.kind[static_cast<size_t>(h)] = Kind::Swamp;
        base.setCode(h, makeImageCode(draft.pages.swamp, (marsh ? 16 : 0) + draft.random.RandomInt(15)));
        auto record = draft.record(h);
        record.setMud();
        setCoverHeight(record, marsh ? MarshCoverHeight : SwampCoverHeight);
    };
    for (HexIndex h = 0; h < HexCount; ++h)
        if (draft.kind[static_cast<size_t>(h)] == Kind::Shore && draft.chance(3))
            makeSwamp(h, true);
    const int patches = 4 + draft.random.RandomInt(4);
    const auto lowLand = [&](HexIndex h) {
        const Kind kind = draft.kind[static_cast<size_t>(h)];
        return (kind == Kind::Open || kind == Kind::Woods) && draft.elevation[static_cast<size_t>(h)] < 15;
    };
    for (int k = 0; k < patches; ++k) {
        const bool marsh = draft.chance(2);
        const auto patch =
            growPatch(draft, neighbourWhere(draft, draft.river, lowLand), 4 + draft.random.RandomInt(25), lowLand);
        for (const HexIndex h : patch)
            makeSwamp(h, marsh);
    }
}

// Plain mud: the mud attribute on open ground, with no image of its own.
void spreadMud(Draft& draft)
{
    const int patches = 2 + draft.random.RandomInt(3);
    for (int k = 0; k < patches; ++k) {
        const auto open = [&](HexIndex h) { return draft.kind[static_cast<size_t>(h)] == Kind::Open; };
        const auto patch = growPatch(draft, randomHexWhere(draft, open), 3 + draft.random.RandomInt(12), open);
        for (const HexIndex h : patch) {
            draft.kind[static_cast<size_t>(h)] = Kind::Mud;
            draft.record(h).setMud();
        }
    }
}

// One road from `start`, stepping through the given slots (chosen at random,
// the first two more often than the others) until it leaves the map.
void layRoad(Draft& draft, HexIndex start, const std::array<int, 4>& slots, bool primary)
{
    ImageLayer roadLayer = draft.layer(mapfile::SectionType::Layer4);
    ImageLayer features = draft.layer(mapfile::SectionType::Layer5);
    HexIndex h = start;
    for (int steps = 0; h != OffMap && steps < 2 * (MapColumns + MapRows); ++steps) {
        Kind& kind = draft.kind[static_cast<size_t>(h)];
        auto record = draft.record(h);
        if (kind == Kind::Woods)
            clearTrees(draft, h);
        if (isWater(kind)) {
            features.setCode(h, makeImageCode(BridgePage, draft.random.RandomInt(6)));
        } else if (kind == Kind::Swamp) {
            // A causeway: firm ground through the swamp.
            record.clearMud();
            setCoverHeight(record, 0);
            draft.layer(mapfile::SectionType::BaseLayer)
                .setCode(h, makeImageCode(draft.pages.ground, plainIndex(draft)));
            kind = Kind::Road;
        } else {
            kind = Kind::Road;
        }
        if (primary) {
            record.bytes()[0] |= PrimaryRoadBit;
            roadLayer.setCode(h, makeImageCode(PrimaryRoadPage, draft.random.RandomInt(12)));
        } else {
            record.bytes()[0] |= mapfile::Attr::SecondaryRoad;
            roadLayer.setCode(h, makeImageCode(RoadPage, draft.random.RandomInt(12)));
            draft.roads.push_back(h);
        }
        const int pick = draft.random.RandomInt(8);
        const int slot =
            pick < 7 ? slots[static_cast<size_t>(pick % 2)] : slots[static_cast<size_t>(2 + draft.random.RandomInt(2))];
        h = FindNeighbours(h)[static_cast<size_t>(slot)];
    }
}

void layRoads(Draft& draft)
{
    using namespace hexgrid;
    const std::array<int, 4> eastward{SE, NE, S, N};
    const std::array<int, 4> southward{S, S, SE, SW};
    const int westToEast = 2 + draft.random.RandomInt(2);
    for (int k = 0; k < westToEast; ++k)
        layRoad(draft, (10 + draft.random.RandomInt(80)) * MapColumns, eastward, false);
    layRoad(draft, 20 + draft.random.RandomInt(200), southward, false);
    layRoad(draft, (10 + draft.random.RandomInt(80)) * MapColumns, eastward, true);
}

// Villages grow around road hexes: their own ground page, the village hex
// codes, and buildings in section type 5.
void buildVillages(Draft& draft)
{
    ImageLayer base = draft.layer(mapfile::SectionType::BaseLayer);
    ImageLayer features = draft.layer(mapfile::SectionType::Layer5);
    const int villages = 3 + draft.random.RandomInt(3);
    const auto buildable = [&](HexIndex h) {
        const Kind kind = draft.kind[static_cast<size_t>(h)];
        return kind == Kind::Open || kind == Kind::Woods;
    };
    for (int k = 0; k < villages; ++k) {
        const uint8_t page = VillagePages[static_cast<size_t>(draft.random.RandomInt(3))];
        const auto patch =
            growPatch(draft, neighbourWhere(draft, draft.roads, buildable), 5 + draft.random.RandomInt(10), buildable);
        if (!patch.empty())
            draft.villageSquares.push_back(patch.front());
        for (const HexIndex h : patch) {
            if (draft.kind[static_cast<size_t>(h)] == Kind::Woods)
                clearTrees(draft, h);
            draft.kind[static_cast<size_t>(h)] = Kind::Village;
            base.setCode(h, makeImageCode(page, draft.random.RandomInt(20)));
            // Mostly the village codes; some village hexes carry the plain
            // ground code of the climate instead.
            if (!draft.chance(5))
                draft.codeOverride[static_cast<size_t>(h)] =
                    VillageCodes[static_cast<size_t>(draft.random.RandomInt(2))];
            if (h == patch.front() || !draft.chance(3)) {
                features.setCode(
                    h, makeImageCode(FirstBuildingPage + draft.random.RandomInt(3), draft.random.RandomInt(30)));
                draft.record(h).bytes()[2] |= BuildingBit;
            }
        }
    }
}

// Stream banks and fords along the river, reeds in the lake, hedgerows across
// open fields, and a few features standing at tree height.
void placeFeatures(Draft& draft)
{
    ImageLayer features = draft.layer(mapfile::SectionType::Layer5);
    ImageLayer trees = draft.layer(mapfile::SectionType::TreeLayer);
    for (HexIndex h = 0; h < HexCount; ++h) {
        const Kind kind = draft.kind[static_cast<size_t>(h)];
        if (features.hasImage(h))
            continue;
        if (kind == Kind::River)
            features.setCode(
                h, makeImageCode(draft.chance(6) ? FordFeaturePage : RiverFeaturePage, draft.random.RandomInt(12)));
        else if (kind == Kind::Lake && draft.chance(4))
            features.setCode(h, makeImageCode(LakeFeaturePage, draft.random.RandomInt(8)));
    }
    const int hedges = 6 + draft.random.RandomInt(6);
    for (int k = 0; k < hedges; ++k) {
        HexIndex h = draft.randomHex();
        const int slot = draft.random.RandomInt(6);
        for (int length = 3 + draft.random.RandomInt(8); length > 0 && h != OffMap; --length) {
            if (draft.kind[static_cast<size_t>(h)] == Kind::Open && !features.hasImage(h))
                features.setCode(h, makeImageCode(HedgePage, draft.random.RandomInt(6)));
            h = FindNeighbours(h)[static_cast<size_t>(slot)];
        }
    }
    for (int k = 0; k < 12; ++k) {
        const HexIndex h = draft.randomHex();
        if (draft.kind[static_cast<size_t>(h)] == Kind::Open && !trees.hasImage(h))
            trees.setCode(h, makeImageCode(HillFeaturePage, 20 + draft.random.RandomInt(10)));
    }
}

// Hill tops above the first band carry raised images in section type 3; a
// quarter of them carry the lift mark, some with a feature or a top image.
void crownHills(Draft& draft)
{
    ImageLayer layer3 = draft.layer(mapfile::SectionType::Layer3);
    ImageLayer top = draft.layer(mapfile::SectionType::Layer5);
    for (HexIndex h = 0; h < HexCount; ++h) {
        const Kind kind = draft.kind[static_cast<size_t>(h)];
        if (bandOf(draft.elevation[static_cast<size_t>(h)]) < 2 || (kind != Kind::Open && kind != Kind::Woods))
            continue;
        if (draft.chance(2))
            layer3.setCode(h, makeImageCode(draft.pages.raised, draft.random.RandomInt(31)));
        else if (draft.chance(8))
            layer3.setCode(h, makeImageCode(draft.pages.raised, 31 + draft.random.RandomInt(20)));
        if (!draft.chance(4))
            continue;
        draft.record(h).bytes()[0] |= mapfile::Attr::LiftMark;
        const int variant = draft.random.RandomInt(10);
        if (variant == 0) {
            layer3.setCode(h, makeImageCode(HillFeaturePage, draft.random.RandomInt(20)));
        } else if (variant == 1) {
            layer3.setCode(h, makeImageCode(HillFeaturePage, draft.random.RandomInt(20)));
            if (!top.hasImage(h))
                top.setCode(h, makeImageCode(draft.pages.rough, 60 + draft.random.RandomInt(10)));
        }
    }
}

// Clouds of smoke: a level falling from the centre, and smoke images where it
// is thick.
void driftSmoke(Draft& draft)
{
    ImageLayer smoke = draft.layer(mapfile::SectionType::SmokeLayer);
    const int clouds = 2 + draft.random.RandomInt(3);
    for (int k = 0; k < clouds; ++k) {
        const HexIndex centre = draft.randomHex();
        const int64_t radius = HexStep * (2 + draft.random.RandomInt(4));
        for (HexIndex h = 0; h < HexCount; ++h) {
            const int64_t d2 = distanceSquared(h, centre);
            if (d2 >= radius * radius)
                continue;
            auto record = draft.record(h);
            const int level =
                static_cast<int>(100 * (radius * radius - d2) / (radius * radius)) + draft.random.RandomInt(10);
            record.setSmokeLevel(static_cast<uint8_t>(std::clamp(std::max<int>(level, record.smokeLevel()), 1, 100)));
            if (record.smokeLevel() >= 20)
                smoke.setCode(h, makeImageCode(SmokePage, record.smokeLevel() / 10));
        }
    }
}

// Each hex lists the images of its layers 3 to 7; slopes below hills add a
// raised image, and village hexes more buildings, up to six entries (always
// six on a village square).
void fillImageLists(Draft& draft)
{
    ImageLayer base = draft.layer(mapfile::SectionType::BaseLayer);
    for (HexIndex h = 0; h < HexCount; ++h) {
        uint8_t* record = draft.imageLists.data() + mapfile::ImageListRecordBytes * h;
        int count = 0;
        auto add = [&](ImageCode code) {
            if (count == mapfile::ImageListMaxEntries)
                return;
            ++count;
            record[2 * count] = code.low;
            record[2 * count + 1] = code.high;
        };
        for (int32_t type = mapfile::SectionType::Layer3; type <= mapfile::SectionType::SmokeLayer; ++type)
            if (draft.layer(type).hasImage(h))
                add(draft.layer(type).code(h));
        if (base.page(h) == draft.pages.ground && base.index(h) >= 31 && base.index(h) <= 35 && draft.chance(3))
            add(makeImageCode(draft.pages.raised, draft.random.RandomInt(31)));
        if (draft.kind[static_cast<size_t>(h)] == Kind::Village) {
            const bool square =
                std::find(draft.villageSquares.begin(), draft.villageSquares.end(), h) != draft.villageSquares.end();
            for (int extra = square ? mapfile::ImageListMaxEntries : draft.random.RandomInt(6); extra > 0; --extra)
                add(makeImageCode(FirstBuildingPage + draft.random.RandomInt(3), draft.random.RandomInt(30)));
        }
        record[0] = static_cast<uint8_t>(count);
    }
}

void assignHexCodes(Draft& draft)
{
    ImageLayer base = draft.layer(mapfile::SectionType::BaseLayer);
    for (HexIndex h = 0; h < HexCount; ++h) {
        uint8_t code = draft.codeOverride[static_cast<size_t>(h)];
        const Kind kind = draft.kind[static_cast<size_t>(h)];
        if (kind == Kind::River)
            code = RiverCode;
        else if (kind == Kind::Lake)
            code = (draft.record(h).bytes()[0] & mapfile::Attr::Water0) ? DeepWaterCode : ShallowWaterCode;
        if (code == 0) {
            uint8_t page = base.page(h);
            if (std::find(VillagePages.begin(), VillagePages.end(), page) != VillagePages.end())
                page = draft.pages.ground;
            const int index = base.index(h);
            const int variant = (page == draft.pages.raised || page == draft.pages.roughRaised) ? 2
                                : (index >= 31 && index <= 35)                                  ? 1
                                                                                                : 0;
            for (const HexCodeFamily& family : HexCodeFamilies)
                if (family.page == page)
                    code = family.codes[static_cast<size_t>(variant)];
        }
        draft.hexCodes[static_cast<size_t>(h)] = code;
    }
}

void storeElevations(Draft& draft)
{
    for (HexIndex h = 0; h < HexCount; ++h) {
        auto record = draft.record(h);
        record.setElevation(draft.elevation[static_cast<size_t>(h)]);
        // Bytes the system never reads, filled as a map editor might.
        record.bytes()[10] = static_cast<uint8_t>(bandOf(draft.elevation[static_cast<size_t>(h)]));
        record.bytes()[12] = static_cast<uint8_t>(draft.kind[static_cast<size_t>(h)]);
    }
}

// ---- sections nothing acts on ------------------------------------------------

std::vector<uint8_t> mapNotes(const MapGenOptions& options)
{
    std::vector<uint8_t> notes(64, 0);
    const std::string_view text = "generated map";
    std::copy(text.begin(), text.end(), notes.begin());
    const std::string_view climate = climateName(options.climate);
    std::copy(climate.begin(), climate.end(), notes.begin() + 16);
    for (int i = 0; i < 8; ++i)
        notes[static_cast<size_t>(32 + i)] = static_cast<uint8_t>(options.seed >> (8 * i));
    return notes;
}

// Mostly zero with scattered values, so that it packs.
std::vector<uint8_t> sparseBytes(RandomSource& random, int length)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(length), 0);
    for (uint8_t& b : bytes)
        if (random.RandomInt(12) == 0)
            b = static_cast<uint8_t>(random.RandomInt(256));
    return bytes;
}

std::vector<uint8_t> randomBytes(RandomSource& random, int length)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    for (uint8_t& b : bytes)
        b = static_cast<uint8_t>(random.RandomInt(256));
    return bytes;
}

std::vector<uint8_t> scenarioFor(RandomSource& random)
{
    std::vector<uint8_t> scenario = sparseBytes(random, 1024);
    scenario[mapfile::WindDirectionOffset] = static_cast<uint8_t>(random.RandomInt(6));
    return scenario;
}

} // namespace

GeneratedMap GenerateMapSections(const MapGenOptions& options)
{
    auto draft = std::make_unique<Draft>(options.climate, options.seed);
    raiseHills(*draft);
    carveRiver(*draft);
    sinkLake(*draft);
    paintGround(*draft);
    scatterRough(*draft);
    plantWoods(*draft);
    laySwamps(*draft);
    spreadMud(*draft);
    layRoads(*draft);
    buildVillages(*draft);
    placeFeatures(*draft);
    crownHills(*draft);
    driftSmoke(*draft);
    fillImageLists(*draft);
    assignHexCodes(*draft);
    storeElevations(*draft);

    using namespace mapfile::SectionType;
    RandomSource& random = draft->random;
    GeneratedMap map;
    map.fileHeader = defaultFileHeader();
    map.sections.push_back({1, 0, mapNotes(options)});
    map.sections.push_back({BaseLayer, 0, std::move(draft->layers[0])});
    map.sections.push_back({Layer3, 0, std::move(draft->layers[1])});
    map.sections.push_back({Layer4, 0, std::move(draft->layers[2])});
    map.sections.push_back({Layer5, 0, std::move(draft->layers[3])});
    map.sections.push_back({TreeLayer, 1, std::move(draft->layers[4])});
    map.sections.push_back({SmokeLayer, 1, std::move(draft->layers[5])});
    map.sections.push_back({AttributeRecords, 1, std::move(draft->attributes)});
    map.sections.push_back({40, 1, sparseBytes(random, 4800)});
    map.sections.push_back({ImageLists, 1, std::move(draft->imageLists)});
    map.sections.push_back({HexCodes, 2, std::move(draft->hexCodes)});
    if (options.scenario)
        map.sections.push_back({Scenario, 0, scenarioFor(random)});
    map.sections.push_back({41, 0, randomBytes(random, 333)});
    map.trailingBytes.assign(static_cast<size_t>(std::max(options.trailingBytes, 0)), 0xA5);
    return map;
}

std::vector<uint8_t> GenerateMap(const MapGenOptions& options) { return GenerateMapSections(options).fileBytes(); }

MapGenOptions SampleMapOptions()
{
    MapGenOptions options;
    options.seed = 1941;
    options.climate = Climate::Summer;
    options.scenario = true;
    return options;
}

} // namespace rutmire::mapgen
