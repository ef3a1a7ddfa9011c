/*
 * Tests how two maps are compared and how the result is drawn. Each test builds its maps as
 * drafts, turns them into layers, passes them to compareMaps and checks the change sets, the one
 * kind chosen as a hex's mark, and the two tallies per kind. The same comparison then goes to
 * drawComparison together with the later map, whose faded colours are the background. A shared
 * helper checks the picture at the centre of every hex, while a table of single-hex edits fixes
 * which kinds an edit yields and which of them wins the mark.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <string>

#include "render_fixture.h"
#include "render/change_colours.h"
#include "render/hex_geometry.h"
#include "render/picture.h"

namespace rutmire::render {
namespace {

using testing::generatedDraft;
using testing::MapDraft;
namespace Attr = mapfile::Attr;

// Checks every hex centre of the comparison picture: the marked hexes in
// their kind's colour, every other hex the faded map.
void expectPictureMarksExactly(const MapLayers& after, const MapComparison& comparison, int scale)
{
    // The later map is the one drawn, so the faded colour expected below has to come from `after`
    // too; the earlier map's look would give wrong colours wherever an edit altered the ground.
    const Picture picture = drawComparison(after, comparison, PictureOptions{scale, "comparison"});
    int wrong = 0;
    for (hexgrid::HexIndex hex = 0; hex < hexgrid::HexCount; ++hex) {
        const Rgb faded = fadedColour(fillColour(lookOf(after, hex)));
        Rgb expected = faded;
        if (comparison.changed(hex)) {
            const Change mark = comparison.mark(hex);
            // A tint kind lets the faded ground show through, so its expected colour depends on
            // the hex; the other kinds replace the ground with one solid colour.
            expected = isTintChange(mark) ? blend(faded, changeColour(mark), TintShare) : changeColour(mark);
        }
        const Rgb seen = picture.pixelAt(hexCentre(hex, scale));
        // The count rises only on a mismatch, because && skips the increment when the colours
        // agree. The first five wrong hexes are reported singly, so a picture that is wrong all
        // over does not print thousands of failures.
        if (seen != expected && ++wrong <= 5)
            ADD_FAILURE() << "hex " << hex << " is " << seen << ", not " << expected;
    }
    // Fails with the full total, including wrong hexes past the fifth that got no message.
    EXPECT_EQ(wrong, 0);
}

TEST(MapComparison, AMapComparedWithItselfMarksNothing)
{
    const MapLayers map = generatedDraft(1941).layers();
    const MapComparison comparison = compareMaps(map, map);
    // The checks cover each view of the result: the number of changed hexes, the sums of both
    // tallies, and an empty change set for each hex.
    EXPECT_EQ(comparison.changedHexes, 0);
    EXPECT_EQ(std::accumulate(comparison.markedCounts.begin(), comparison.markedCounts.end(), 0), 0);
    EXPECT_EQ(std::accumulate(comparison.changeCounts.begin(), comparison.changeCounts.end(), 0), 0);
    EXPECT_EQ(std::count(comparison.changes.begin(), comparison.changes.end(), 0u), hexgrid::HexCount);
    // With nothing changed, the helper expects the plain faded map at every hex.
    expectPictureMarksExactly(map, comparison, 3);
}

// One hex changed, on a flat summer map whose hex may first be given what
// the change needs (a road to lose, woods to thin).
struct OneHexChange {
    // Names the case in failure messages and is also handed to the picture options.
    const char* what;
    // Counts along rows of 240, so 23760 = 99 * 240 is the first hex of the last row.
    int hex;
    // Runs before the draft is copied, so what it sets is in both maps and must not show up as a
    // change.
    std::function<void(MapDraft&, int)> before;
    // Runs on the copy alone, so it makes up the whole difference between the two maps.
    std::function<void(MapDraft&, int)> change;
    // The kind that wins when several are found: a hex that loses its road and gains mud and a
    // trail is marked RoadLost.
    Change mark;
    ChangeSet also; // other kinds found at the hex besides the mark
};

// For cases that start from the untouched flat map.
void none(MapDraft&, int) {}

// clang-format off
const OneHexChange OneHexChanges[] = {
    {"impassable set on walled woods", 0, [](MapDraft& m, int h) { m.record(h).setTrees(); m.record(h).setBocageAndWall(); },
     [](MapDraft& m, int h) { m.record(h).setImpassable(); }, Change::ImpassableAdded, 0},
    {"walls set in the north-east corner", 239, none, [](MapDraft& m, int h) { m.record(h).setBocageAndWall(); },
     Change::WallsAdded, 0},
    {"a road bit cleared, mud and trail set", 23760, [](MapDraft& m, int h) { m.record(h).bytes()[0] |= Attr::SecondaryRoad; },
     [](MapDraft& m, int h) { m.record(h).clearSecondaryRoad(); m.record(h).setMud(); m.record(h).setTrail(); },
     Change::RoadLost, changeBit(Change::MudGained) | changeBit(Change::TrailAdded)},
    {"trees added in the south-east corner", 23999, none,
     [](MapDraft& m, int h) {
         // Four values change together here, yet the case expects TreesAdded alone: the new
         // density and tree image must not be reported as kinds of their own.
         m.record(h).setTrees();
         m.record(h).setCoverHeightLowByte(8);
         m.record(h).setTreeDensity(40);
         // A new image in this layer can count as ImageChanged, as in the case of the rough image
         // at tree height; here it is part of the added trees.
         m.layer(6).setCode(h, mapfile::makeImageCode(9, 4));
     },
     Change::TreesAdded, 0},
    {"woods cleared", 5001,
     [](MapDraft& m, int h) { m.record(h).setTrees(); m.record(h).setTreeDensity(50); m.layer(6).setCode(h, mapfile::makeImageCode(31, 2)); },
     [](MapDraft& m, int h) { m.record(h).clearTrees(); m.record(h).setTreeDensity(0); m.layer(6).setNoImage(h); },
     Change::TreesRemoved, 0},
    {"mud added", 5010, none, [](MapDraft& m, int h) { m.record(h).setMud(); }, Change::MudGained, 0},
    {"mud taken away", 5021, [](MapDraft& m, int h) { m.record(h).setMud(); }, [](MapDraft& m, int h) { m.record(h).clearMud(); },
     Change::MudLost, 0},
    {"rough set", 5030, none, [](MapDraft& m, int h) { m.record(h).setRough(); }, Change::RoughAdded, 0},
    {"a trail set", 5041, none, [](MapDraft& m, int h) { m.record(h).setTrail(); }, Change::TrailAdded, 0},
    {"water raised into mud", 7203, [](MapDraft& m, int h) { m.record(h).bytes()[1] |= Attr::Water1; m.record(h).setElevation(-5); },
     [](MapDraft& m, int h) { m.record(h).clearWaterBits(); m.record(h).setMud(); m.record(h).setElevation(25); },
     Change::MudGained, changeBit(Change::WaterRemoved) | changeBit(Change::Raised)},
    {"water bits cleared", 7210, [](MapDraft& m, int h) { m.record(h).bytes()[2] |= Attr::Water2; },
     [](MapDraft& m, int h) { m.record(h).clearWaterBits(); }, Change::WaterRemoved, 0},
    {"smoke thickened", 7221, [](MapDraft& m, int h) { m.record(h).setSmokeLevel(20); },
     [](MapDraft& m, int h) { m.record(h).setSmokeLevel(60); m.layer(7).setCode(h, mapfile::makeImageCode(60, 6)); },
     Change::SmokeUp, changeBit(Change::ImageChanged)},
    {"smoke thinned", 7230, [](MapDraft& m, int h) { m.record(h).setSmokeLevel(60); },
     [](MapDraft& m, int h) { m.record(h).setSmokeLevel(10); }, Change::SmokeDown, 0},
    {"a summer tree retyped", 9605, [](MapDraft& m, int h) { m.record(h).setTrees(); m.layer(6).setCode(h, mapfile::makeImageCode(9, 4)); },
     [](MapDraft& m, int h) { m.layer(6).setCode(h, mapfile::makeImageCode(9, 20)); }, Change::TreesRetyped, 0},
    {"tree density changed", 9614, [](MapDraft& m, int h) { m.record(h).setTrees(); m.record(h).setTreeDensity(70); },
     [](MapDraft& m, int h) { m.record(h).setTreeDensity(35); }, Change::DensityChanged, 0},
    {"a base image replaced", 9623, none, [](MapDraft& m, int h) { m.setBase(h, 1, 31); }, Change::ImageChanged, 0},
    {"a rough image at tree height", 9632, none, [](MapDraft& m, int h) { m.layer(6).setCode(h, mapfile::makeImageCode(2, 60)); },
     Change::ImageChanged, 0},
    {"raised 30 m", 12001, none, [](MapDraft& m, int h) { m.record(h).setElevation(30); }, Change::Raised, 0},
    {"lowered", 12010, [](MapDraft& m, int h) { m.record(h).setElevation(40); }, [](MapDraft& m, int h) { m.record(h).setElevation(10); },
     Change::Lowered, 0},
    {"walls taken away", 12019, [](MapDraft& m, int h) { m.record(h).setBocageAndWall(); },
     [](MapDraft& m, int h) { m.record(h).bytes()[3] = 0; }, Change::OtherBytes, 0},
    {"a road bit gained", 12028, none, [](MapDraft& m, int h) { m.record(h).bytes()[0] |= Attr::SecondaryRoad; },
     Change::OtherBytes, 0},
    {"a byte no task reads", 14403, none, [](MapDraft& m, int h) { m.record(h).bytes()[15] = 9; }, Change::OtherBytes, 0},
    {"a hex code", 14412, none, [](MapDraft& m, int h) { m.hexCodes[static_cast<size_t>(h)] = 3; }, Change::OtherBytes, 0},
    {"an image list", 14421, none, [](MapDraft& m, int h) { m.imageLists[14 * static_cast<size_t>(h)] = 1; },
     Change::OtherBytes, 0},
};
// clang-format on

TEST(MapComparison, AOneHexChangeMarksExactlyThatHexByItsKind)
{
    for (const OneHexChange& c : OneHexChanges) {
        SCOPED_TRACE(c.what);
        MapDraft before;
        c.before(before, c.hex);
        // The copy must come after `before` has run and ahead of `change`; otherwise the
        // preparation itself would count as a difference.
        MapDraft after = before;
        c.change(after, c.hex);
        // Kept in a variable because the comparison, the drawing and the colour checks below all
        // use the same later map.
        const MapLayers afterLayers = after.layers();
        const MapComparison comparison = compareMaps(before.layers(), afterLayers);

        EXPECT_EQ(comparison.changedHexes, 1);
        // Compares the whole set, so an unexpected extra kind fails as surely as a missing one.
        EXPECT_EQ(comparison.changes[static_cast<size_t>(c.hex)], changeBit(c.mark) | c.also)
            << "found " << comparison.changes[static_cast<size_t>(c.hex)];
        EXPECT_EQ(comparison.mark(c.hex), c.mark) << changeName(comparison.mark(c.hex));
        for (int k = 0; k < ChangeKinds; ++k) {
            // Counts a hex once, under its mark. For water raised into mud that is 1 for MudGained
            // and 0 for WaterRemoved and Raised.
            EXPECT_EQ(comparison.markedCounts[static_cast<size_t>(k)], Change(k) == c.mark ? 1 : 0)
                << changeName(Change(k));
            // Counts a hex under each kind found there, so the same case gives 1 for all three.
            // Bit k of the set stands for Change(k), and the shift and mask turn it into the
            // expected 0 or 1.
            EXPECT_EQ(comparison.changeCounts[static_cast<size_t>(k)],
                      (comparison.changes[static_cast<size_t>(c.hex)] >> k) & 1)
                << changeName(Change(k));
        }
        // The mark's colour stands out from the faded map around it.
        const Picture picture = drawComparison(afterLayers, comparison, PictureOptions{5, c.what});
        const Rgb marked = picture.pixelAt(hexCentre(c.hex, 5));
        EXPECT_EQ(marked, comparisonColour(afterLayers, comparison, c.hex));
        EXPECT_NE(marked, fadedColour(fillColour(lookOf(afterLayers, c.hex))));
        // Tint kinds are left out because their pixel is a blend with the faded ground, not the
        // kind's pure colour.
        if (!isTintChange(c.mark)) {
            EXPECT_EQ(marked, changeColour(c.mark));
        }
    }
}

TEST(MapComparison, OnlyTheChangedHexIsMarkedInThePicture)
{
    // On a generated map, at the corners and in an odd column.
    for (const int hex : {0, 239, 23760, 23999, 12345}) {
        // The rows hold 240 hexes, so 12345 = 51 * 240 + 105 lies in odd column 105, away from the
        // map's edges.
        SCOPED_TRACE(hex);
        MapDraft before = generatedDraft(7);
        MapDraft after = before;
        // Toggling the bit changes the hex whether or not the generated map already had mud there;
        // setting it could leave both maps equal. The kind may therefore be a gain or a loss, so
        // no particular mark is expected.
        after.record(hex).bytes()[1] ^= Attr::Mud;
        const MapLayers afterLayers = after.layers();
        const MapComparison comparison = compareMaps(before.layers(), afterLayers);
        // Stops the test here if the comparison is wrong, as the picture check takes its expected
        // marks from it.
        ASSERT_EQ(comparison.changedHexes, 1);
        EXPECT_TRUE(comparison.changed(hex));
        expectPictureMarksExactly(afterLayers, comparison, 2);
    }
}

} // namespace
} // namespace rutmire::render
