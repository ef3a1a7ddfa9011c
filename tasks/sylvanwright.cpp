// Sylvanwright changes the trees of a map. Its survey finds the climate in
// the base layer (section type 2) and notes the clear hexes, with no attribute
// bit at all, of the attribute records (section type 8).
//
// Tree layer (section type 6), in order: Remove trees takes every image off the
// hexes of the removal mask; Add trees puts a tree of the climate's page on the
// clear hexes of the add mask; then, unless the preference is "Don't care",
// every summer and winter tree is redrawn toward coniferous or deciduous
// stands, using no mask and one random number for every image present.
// Attribute records (section type 8), in order: Hazardous (mask 0), Impassable
// (mask 1) and Change density (mask 2) on hexes already wooded, then Add trees
// on the clear hexes and Remove trees on the hexes wooded as read. The add mask
// is the Grouping's primary mask; the removal mask its secondary mask when Add
// trees is checked, else its primary mask. Other bytes are left alone.
#include <array>
#include <memory>
#include <optional>

#include "task.h"
#include "theatre.h"
#include "mapfile/attribute_record.h"
#include "mapfile/climate.h"
#include "mapfile/image_code.h"
#include "mapfile/section_types.h"

namespace rutmire::tasks {

namespace {

using hexgrid::HexCount;
using hexgrid::SelectionMask;
using mapfile::AttributeLayer;
using mapfile::ImageLayer;
using HexFlags = std::array<uint8_t, HexCount>;

using mapfile::Climate;

// The two pages whose trees are classed from coniferous to deciduous.
constexpr int SummerTreePage = mapfile::climateFacts(Climate::Summer).treePage;
constexpr int WinterTreePage = mapfile::climateFacts(Climate::Winter).treePage;
// Each tree page holds 36 images that are drawn from.
constexpr int TreeImagesPerPage = 36;

// The bytes a tree added to a record gets: cover height 8 in byte 6 (byte 7
// is kept) and a density of 30.
constexpr uint8_t AddedTreeCoverHeight = 8;
constexpr uint8_t AddedTreeDensity = 30;

// Hazardous, Impassable and Change density each use one fixed uniform mask.
constexpr int HazardousMask = 0;
constexpr int ImpassableMask = 1;
constexpr int DensityMask = 2;

// The tree class of each image, from coniferous stands (0) through mixed
// stands (1 to 3) to deciduous stands (4); winter images have only 0, 2, 4.
struct TreeClassRow {
    int index;
    uint8_t summer; // page 9
    uint8_t winter; // page 30
};
// image index, summer class, winter class
// clang-format off
constexpr std::array<TreeClassRow, TreeImagesPerPage> TreeClasses{{
    {0, 4, 4},
    {1, 4, 4},
    {2, 2, 4},
    {3, 4, 4},
    {4, 4, 2},
    {5, 4, 4},
    {6, 0, 0},
    {7, 3, 0},
    {8, 0, 0},
    {9, 4, 0},
    {10, 4, 0},
    {11, 4, 2},
    {12, 4, 0},
    {13, 3, 4},
    {14, 4, 4},
    {15, 4, 2},
    {16, 1, 4},
    {17, 1, 2},
    {18, 2, 4},
    {19, 1, 4},
    {20, 1, 0},
    {21, 3, 2},
    {22, 0, 0},
    {23, 0, 0},
    {24, 0, 0},
    {25, 0, 0},
    {26, 4, 4},
    {27, 2, 4},
    {28, 2, 2},
    {29, 1, 4},
    {30, 2, 4},
    {31, 2, 2},
    {32, 2, 2},
    {33, 2, 4},
    {34, 0, 2},
    {35, 2, 4},
}};
// clang-format on
static_assert([] {
    for (int i = 0; i < TreeImagesPerPage; ++i)
        if (TreeClasses[i].index != i)
            return false;
    return true;
}());

int treeClass(int page, int index)
{
    return page == SummerTreePage ? TreeClasses[index].summer : TreeClasses[index].winter;
}

// Trees added to a map are of its climate (jungle and desert share a page,
// rough has summer trees); a program that never found a climate adds summer
// trees.
int addedTreePage(std::optional<Climate> theatre)
{
    return mapfile::climateFacts(theatre.value_or(Climate::Summer)).treePage;
}

// The class a redrawn image takes for r (0 <= r < 1) at Chance c, with
// coniferous preferred. The class-3 bound of summer images is (100 - c)/300
// itself, so that class vanishes once c passes 25.
int coniferousClass(int page, double r, int c)
{
    if (page == SummerTreePage) {
        if (r < c / 200.0)
            return 0;
        if (r < c / 120.0)
            return 1;
        if (r < c / 100.0)
            return 2;
        if (r <= (100 - c) / 300.0)
            return 3;
        return 4;
    }
    if (r < c / 150.0)
        return 0;
    if (r < c / 100.0)
        return 2;
    return 4;
}

// ---- Survey ----

void noteClearHexes(const AttributeLayer& records, HexFlags& clearHexFlags)
{
    for (int h = 0; h < HexCount; ++h)
        if (records.record(h).isClearHex())
            clearHexFlags[h] = 1;
}

// ---- Tree layer ----

bool removeTreeImages(ImageLayer& trees, const SelectionMask& removalMask)
{
    bool changed = false;
    for (int h = 0; h < HexCount; ++h) {
        if (trees.hasImage(h) && removalMask[h]) {
            trees.setNoImage(h);
            changed = true;
        }
    }
    return changed;
}

bool addTreeImages(ImageLayer& trees, const SelectionMask& addMask, const HexFlags& clearHexFlags,
                   std::optional<Climate> theatre, hexgrid::RandomSource& random)
{
    bool changed = false;
    for (int h = 0; h < HexCount; ++h) {
        if (clearHexFlags[h] && addMask[h]) {
            const int index = random.RandomInt(TreeImagesPerPage);
            trees.setCode(h, mapfile::makeImageCode(addedTreePage(theatre), index));
            changed = true;
        }
    }
    return changed;
}

bool retypeTrees(ImageLayer& trees, int chance, bool deciduous, hexgrid::RandomSource& random)
{
    bool changed = false;
    for (int h = 0; h < HexCount; ++h) {
        if (!trees.hasImage(h))
            continue;
        const int page = trees.page(h);
        const double r = random.RandomReal();
        if (page != SummerTreePage && page != WinterTreePage)
            continue;
        int wanted = coniferousClass(page, r, chance);
        if (deciduous)
            wanted = 4 - wanted;
        int index = random.RandomInt(TreeImagesPerPage);
        while (treeClass(page, index) != wanted)
            index = random.RandomInt(TreeImagesPerPage);
        trees.setCode(h, mapfile::makeImageCode(page, index));
        changed = true;
    }
    return changed;
}

// ---- Attribute records ----

bool makeWoodsHazardous(AttributeLayer& records, const SelectionMask& mask)
{
    bool changed = false;
    for (int h = 0; h < HexCount; ++h) {
        mapfile::AttributeRecord record = records.record(h);
        if (record.hasTrees() && mask[h]) {
            record.setBocageAndWall();
            changed = true;
        }
    }
    return changed;
}

bool makeWoodsImpassable(AttributeLayer& records, const SelectionMask& mask)
{
    bool changed = false;
    for (int h = 0; h < HexCount; ++h) {
        mapfile::AttributeRecord record = records.record(h);
        if (record.hasTrees() && mask[h]) {
            record.setImpassable();
            changed = true;
        }
    }
    return changed;
}

bool changeWoodDensity(AttributeLayer& records, const SelectionMask& mask, uint8_t density)
{
    bool changed = false;
    for (int h = 0; h < HexCount; ++h) {
        mapfile::AttributeRecord record = records.record(h);
        if (record.hasTrees() && mask[h]) {
            record.setTreeDensity(density);
            changed = true;
        }
    }
    return changed;
}

bool addTreeRecords(AttributeLayer& records, const SelectionMask& addMask, const HexFlags& clearHexFlags)
{
    bool changed = false;
    for (int h = 0; h < HexCount; ++h) {
        if (clearHexFlags[h] && addMask[h]) {
            mapfile::AttributeRecord record = records.record(h);
            record.setTrees();
            record.setCoverHeightLowByte(AddedTreeCoverHeight);
            record.setTreeDensity(AddedTreeDensity);
            changed = true;
        }
    }
    return changed;
}

// Only hexes wooded as the section was read lose their trees, so trees added
// a moment ago stay.
bool removeTreeRecords(AttributeLayer& records, const SelectionMask& removalMask, const HexFlags& woodedAsRead)
{
    bool changed = false;
    for (int h = 0; h < HexCount; ++h) {
        if (woodedAsRead[h] && removalMask[h]) {
            mapfile::AttributeRecord record = records.record(h);
            record.clearTrees();
            record.setCoverHeightLowByte(0);
            record.setTreeDensity(0);
            changed = true;
        }
    }
    return changed;
}

class Sylvanwright final : public TerrainTask {
public:
    Sylvanwright() : TerrainTask(TaskKind::Sylvanwright) {}

    void reset(TaskContext&) override { m_clearHexFlags.fill(0); }

private:
    // The base layer or the attribute records.
    void surveyStep(TaskContext& ctx, int32_t sectionType, const Payload& payload) override
    {
        if (sectionType == mapfile::SectionType::BaseLayer)
            DetectTheatre(ctx.shared.theatre, payload);
        else
            noteClearHexes(AttributeLayer(payload.bytes), m_clearHexFlags);
    }

    // The tree layer or the attribute records.
    SectionOutcome rewriteStep(TaskContext& ctx, int32_t sectionType, Payload& payload) override
    {
        const bool changed = sectionType == mapfile::SectionType::TreeLayer ? rewriteTreeLayer(ctx, payload)
                                                                            : rewriteRecords(ctx, payload);
        return changed ? SectionOutcome::Changed : SectionOutcome::Untouched;
    }

    const SelectionMask& addMask(const TaskContext& ctx) const
    {
        return hexgrid::PrimaryMask(ctx.masks, ctx.options.grouping);
    }
    const SelectionMask& removalMask(const TaskContext& ctx) const
    {
        return ctx.options.treeAdd ? hexgrid::SecondaryMask(ctx.masks, ctx.options.grouping)
                                   : hexgrid::PrimaryMask(ctx.masks, ctx.options.grouping);
    }
    // Each step reads its own copy of the mask it consults.
    const SelectionMask& working(const SelectionMask& mask)
    {
        m_workingMask = mask;
        return m_workingMask;
    }

    bool rewriteTreeLayer(TaskContext& ctx, Payload& payload)
    {
        const TaskOptions& options = ctx.options;
        ImageLayer trees(payload.bytes);
        bool changed = false;
        if (options.treeRemove)
            changed |= removeTreeImages(trees, working(removalMask(ctx)));
        if (options.treeAdd)
            changed |=
                addTreeImages(trees, working(addMask(ctx)), m_clearHexFlags, ctx.shared.theatre.theatre, ctx.random);
        // Positions 0 "Coniferous" and 1 "Deciduous"; no selection redraws as
        // coniferous, 2 "Don't care" leaves the images be.
        if (options.prefer < static_cast<int>(TreePreference::DontCare))
            changed |= retypeTrees(trees, options.chance, options.prefer == static_cast<int>(TreePreference::Deciduous),
                                   ctx.random);
        return changed;
    }

    bool rewriteRecords(TaskContext& ctx, Payload& payload)
    {
        const TaskOptions& options = ctx.options;
        AttributeLayer records(payload.bytes);
        for (int h = 0; h < HexCount; ++h)
            m_woodedAsRead[h] = records.record(h).hasTrees() ? 1 : 0;
        bool changed = false;
        if (options.hazardous)
            changed |= makeWoodsHazardous(records, working(ctx.masks.masks[HazardousMask]));
        if (options.impassable)
            changed |= makeWoodsImpassable(records, working(ctx.masks.masks[ImpassableMask]));
        if (options.treeDensity)
            changed |= changeWoodDensity(records, working(ctx.masks.masks[DensityMask]),
                                         static_cast<uint8_t>(options.density));
        if (options.treeAdd)
            changed |= addTreeRecords(records, working(addMask(ctx)), m_clearHexFlags);
        if (options.treeRemove)
            changed |= removeTreeRecords(records, working(removalMask(ctx)), m_woodedAsRead);
        return changed;
    }

    // 1 where the input map's hex was clear; preset to 0 every run.
    HexFlags m_clearHexFlags{};
    // 1 where the attribute records being rewritten held Trees as read.
    HexFlags m_woodedAsRead{};
    SelectionMask m_workingMask{};
};

} // namespace

std::unique_ptr<TerrainTask> makeSylvanwright() { return std::make_unique<Sylvanwright>(); }

} // namespace rutmire::tasks
