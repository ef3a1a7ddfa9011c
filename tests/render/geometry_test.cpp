#include <gtest/gtest.h>

#include <cmath>

#include "hexgrid/grid.h"
#include "render/hex_geometry.h"

namespace rutmire::render {
namespace {

using hexgrid::HexCount;

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

TEST(HexGeometry, ColumnsStandVerticalWithOddColumnsHalfAHexLower)
{
    for (const double scale : {2.0, 5.0}) {
        SCOPED_TRACE(scale);
        const double height = hexHeight(scale);
        const Point origin = hexCentre(0, scale);
        EXPECT_DOUBLE_EQ(origin.x, MapMargin + hexRadius(scale));
        EXPECT_DOUBLE_EQ(origin.y, MapMargin + height / 2);
        // Hex 1 is column 1 of row 0, one column east and half a hex lower;
        // hex 240 is column 0 of row 1, straight below hex 0.
        EXPECT_DOUBLE_EQ(hexCentre(1, scale).x - origin.x, scale);
        EXPECT_DOUBLE_EQ(hexCentre(1, scale).y - origin.y, height / 2);
        EXPECT_DOUBLE_EQ(hexCentre(2, scale).y, origin.y);
        EXPECT_DOUBLE_EQ(hexCentre(240, scale).x, origin.x);
        EXPECT_DOUBLE_EQ(hexCentre(240, scale).y - origin.y, height);
    }
}

// The picture must agree with the neighbour rule: every neighbour the grid
// names stands one hex height away, and no other hex does.
TEST(HexGeometry, EveryNeighbourOfTheGridTouchesInThePicture)
{
    const double scale = 3;
    const double step = hexHeight(scale);
    for (hexgrid::HexIndex hex = 0; hex < HexCount; ++hex) {
        const Point centre = hexCentre(hex, scale);
        for (const hexgrid::HexIndex n : hexgrid::FindNeighbours(hex))
            if (n != hexgrid::OffMap) {
                ASSERT_NEAR(distance(centre, hexCentre(n, scale)), step, 1e-9) << hex << " and " << n;
            }
    }
    // Two hexes two columns apart in one row do not touch.
    EXPECT_GT(distance(hexCentre(500, scale), hexCentre(502, scale)), 1.5 * step);
}

TEST(HexGeometry, TheCornersOfTheGridLieInsideTheMapExtent)
{
    for (const double scale : {1.0, 3.0, 24.0}) {
        SCOPED_TRACE(scale);
        const Point extent = mapExtent(scale);
        for (const hexgrid::HexIndex hex : {0, 239, 23760, 23999}) {
            for (const Point corner : hexCorners(hexCentre(hex, scale), hexRadius(scale))) {
                EXPECT_GE(corner.x, MapMargin - 1e-9);
                EXPECT_GE(corner.y, MapMargin - 1e-9);
                EXPECT_LE(corner.x, extent.x - MapMargin + 1e-9);
                EXPECT_LE(corner.y, extent.y - MapMargin + 1e-9);
            }
        }
        // The east corner of the last column and the south edge of the
        // lower odd column touch the margin.
        EXPECT_NEAR(hexCentre(239, scale).x + hexRadius(scale), extent.x - MapMargin, 1e-9);
        EXPECT_NEAR(hexCentre(23999, scale).y + hexHeight(scale) / 2, extent.y - MapMargin, 1e-9);
    }
}

// A mark is never less than a pixel across, fills the circle inside its hex
// up to a radius of 2 pixels, and beyond that covers 45% of the hex's corner
// radius; the map pictures and the window's preview both draw this size.
TEST(HexGeometry, AMarkFillsTheMiddleOfItsHexAndNeverVanishes)
{
    struct Case {
        int scale;
        double radius;
    };
    const Case cases[] = {
        {1, 0.8},                    // the inner circle (0.58) would be less than a pixel
        {2, std::sqrt(3.0) * 2 / 3}, // the inner circle, 1.15
        {3, std::sqrt(3.0)},         // the inner circle, 1.73
        {4, 2.0},                    // the inner circle (2.31) capped at 2 pixels
        {6, 2.0},                    // 45% of the corner radius is only 1.8
        {10, 3.0},                   // 45% of 6.67
        {30, 9.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        EXPECT_NEAR(markRadius(c.scale), c.radius, 1e-9);
        // Inside its own hex once the minimum no longer rules.
        if (c.scale >= 2) {
            EXPECT_LE(markRadius(c.scale), hexHeight(c.scale) / 2 + 1e-9);
        }
    }
}

} // namespace
} // namespace rutmire::render
