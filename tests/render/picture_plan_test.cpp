// The plans of pictures, before anything is drawn: each hex's fill and mark,
// and the legend's lines, swatches and counts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render_fixture.h"
#include "render/picture_plan.h"

namespace rutmire::render {
namespace {

using testing::generatedDraft;
using testing::MapDraft;
namespace Attr = mapfile::Attr;

// Builds maps in memory, plans their pictures and checks the plans as plain data. The first test
// holds a generated map's plan against lookOf and fillColour, hex by hex. The other two change
// chosen hexes of a draft, so that the legend's counts can be worked out by hand, and give the
// expected lines to expectLegend. The comparison test takes its differences from two finished
// drafts, then plans them over the later one.
struct ExpectedRow {
    Rgb colour;
    bool dot;
    std::string text;
};

// Rows are compared by position, so a right row in the wrong place fails too.
void expectLegend(const Legend& legend, const std::vector<std::string>& header, const std::vector<ExpectedRow>& rows)
{
    EXPECT_EQ(legend.header, header);
    // A failure here leaves only this function, not the test that called it, and keeps the loop
    // from indexing past the shorter list.
    ASSERT_EQ(legend.rows.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].text);
        EXPECT_EQ(legend.rows[i].text, rows[i].text);
        EXPECT_EQ(legend.rows[i].colour, rows[i].colour);
        EXPECT_EQ(legend.rows[i].dot, rows[i].dot);
    }
}

TEST(PicturePlan, EveryHexOfAMapIsFilledAndMarkedAsItLooks)
{
    const MapLayers map = generatedDraft(1941).layers();
    const PicturePlan plan = planMap(map, "generated");
    ASSERT_EQ(plan.hexes.size(), static_cast<size_t>(hexgrid::HexCount));
    int wrong = 0, marked = 0;
    for (hexgrid::HexIndex hex = 0; hex < hexgrid::HexCount; ++hex) {
        const HexLook look = lookOf(map, hex);
        const HexPaint& paint = plan.hexes[static_cast<size_t>(hex)];
        // A match never reaches the increment. Every mismatch is counted, but only the first five
        // are printed, so a broken plan does not flood the log.
        if ((paint.fill != fillColour(look) || paint.mark != look.mark) && ++wrong <= 5)
            ADD_FAILURE() << "hex " << hex << " is painted " << paint.fill << ", not " << fillColour(look);
        marked += paint.mark != Mark::None;
    }
    EXPECT_EQ(wrong, 0);
    // With no marked hex, the loop would have compared nothing but Mark::None with itself.
    EXPECT_GT(marked, 10) << "a generated map has mud and walls to mark";
}

// A summer map with a few hexes of each kind: the legend lists the grounds
// found in their order, then woods, roads and smoke, then every mark, found
// or not, as a dot.
TEST(PicturePlan, AMapsLegendCountsEachGroundCoverAndMark)
{
    MapDraft draft;
    for (const int h : {0, 1})
        draft.record(h).bytes()[2] |= Attr::Water2;
    for (const int h : {10, 11, 12})
        draft.setBase(h, 10);
    draft.record(20).setTrees();
    draft.record(30).bytes()[0] |= Attr::SecondaryRoad;
    for (const int h : {40, 41, 42, 43})
        draft.record(h).setSmokeLevel(30);
    draft.record(50).setMud();
    draft.record(60).setBocageAndWall();
    draft.record(61).setBocageAndWall();
    draft.record(70).setImpassable();
    draft.record(80).setElevation(100);
    draft.record(90).setElevation(-20);

    const PicturePlan plan = planMap(draft.layers(), "a test map");
    // Only hexes 0, 1 and 10 to 12 leave the summer ground: 24000 - 2 - 3 = 23995. Hexes with
    // woods, road, smoke or a mark still count as summer ground, so the counts add up to more than
    // the map.
    expectLegend(plan.legend, {"a test map", "elevation -20 to 100 m: higher ground lighter, below 0 m darker"},
                 {
                     {Palette::Water, false, "water  2"},
                     {Palette::Summer, false, "summer ground  23995"},
                     {Palette::Winter, false, "winter ground  3"},
                     {Palette::Woods, false, "woods  1"},
                     {Palette::Road, false, "secondary road  1"},
                     // paper under three quarters of smoke
                     {Rgb{151, 151, 160}, false, "smoke  4"},
                     {Palette::Impassable, true, "impassable  1"},
                     {Palette::Walls, true, "bocage and walls  2"},
                     {Palette::Mud, true, "mud  1"},
                     {Palette::Trail, true, "trail  0"},
                 });
    EXPECT_EQ(plan.hexes[50].mark, Mark::Mud);
    EXPECT_EQ(plan.hexes[70].mark, Mark::Impassable);
    // Cover wins over ground in the fill: hex 20 is painted as woods though the legend counts it
    // as summer ground.
    EXPECT_EQ(plan.hexes[20].fill, Palette::Woods);
    EXPECT_EQ(plan.hexes[11].fill, Palette::Winter);
}

// Mud gained on three hexes, one of them raised as well, and one hex raised
// alone: the mud marks three, raising marks one and is found at two.
TEST(PicturePlan, AComparisonFadesTheMapAndColoursEachHexThatDiffers)
{
    const MapDraft before;
    MapDraft after = before;
    for (const int h : {100, 101, 300})
        after.record(h).setMud();
    for (const int h : {200, 300})
        after.record(h).setElevation(30);
    const MapLayers afterLayers = after.layers();
    const MapComparison comparison = compareMaps(before.layers(), afterLayers);

    const PicturePlan plan = planComparison(afterLayers, comparison, "before and after");
    // For red, (232 + 255) / 2 = 243.5, which rounds up to 244.
    const Rgb raisedTint{244, 142, 174}; // half of the raised colour (232, 28, 92) over paper
    // The rows count 3 + 2 changes on four hexes, because hex 300 is in both. Only hex 200 shows
    // the raised tint.
    expectLegend(plan.legend, {"before and after", "4 of 24000 hexes differ, each marked by its first kind of change:"},
                 {
                     {changeColour(Change::MudGained), false, "gained mud  3"},
                     {raisedTint, false, "raised  2 (1 marked)"},
                 });
    ASSERT_EQ(plan.hexes.size(), static_cast<size_t>(hexgrid::HexCount));
    int wrong = 0;
    for (hexgrid::HexIndex hex = 0; hex < hexgrid::HexCount; ++hex) {
        const HexPaint& paint = plan.hexes[static_cast<size_t>(hex)];
        const Rgb faded = fadedColour(fillColour(lookOf(afterLayers, hex)));
        // Mud is tested first, so hex 300, raised as well, expects the mud colour. That colour is
        // used in full, while the raised one is blended into the faded ground.
        const Rgb expected = hex == 100 || hex == 101 || hex == 300 ? changeColour(Change::MudGained)
                             : hex == 200 ? blend(faded, changeColour(Change::Raised), TintShare)
                                          : faded;
        // Even the hexes with mud expect no mark here, unlike in planMap.
        if ((paint.fill != expected || paint.mark != Mark::None) && ++wrong <= 5)
            ADD_FAILURE() << "hex " << hex << " is painted " << paint.fill << ", not " << expected;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(plan.hexes[5].fill, fadedColour(Palette::Summer));

    // Kinds of change that are not found get no row, whereas planMap lists a mark with a count of
    // 0.
    const PicturePlan same = planComparison(afterLayers, compareMaps(afterLayers, afterLayers), "same");
    expectLegend(same.legend, {"same", "no hex differs"}, {});
}

} // namespace
} // namespace rutmire::render
