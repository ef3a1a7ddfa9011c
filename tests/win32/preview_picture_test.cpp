// The preview's map drawn with GDI: its size is the map's extent, each hex
// is filled in its colour, each mark is a dot of its colour at the hex's
// centre over any fill, and the paper shows around the map.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "render/hex_geometry.h"
#include "render/hex_look.h"
#include "window/win32/preview_picture.h"

namespace rutmire::window::win32 {
namespace {

using render::HexPaint;
using render::Mark;
using render::Rgb;

uint32_t word(Rgb colour)
{
    return 0xFF000000u | (static_cast<uint32_t>(colour.r) << 16) | (static_cast<uint32_t>(colour.g) << 8) | colour.b;
}

uint32_t pixelAt(const render::Rgb32Image& image, render::Point point)
{
    const int x = static_cast<int>(point.x);
    const int y = static_cast<int>(point.y);
    return image.pixels.at(static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x));
}

TEST(PreviewPictureTest, ScaleFollowsTheDensityInWholePixels)
{
    const int cases[][2] = {{96, 2}, {120, 2}, {144, 3}, {192, 4}, {72, 2}};
    for (const auto& [dpi, scale] : cases)
        EXPECT_EQ(previewScale(dpi), scale) << dpi;
}

TEST(PreviewPictureTest, EachHexInItsColourEachMarkADotAtItsCentre)
{
    constexpr Rgb Ground{168, 200, 112};
    constexpr Rgb Changed{200, 40, 40};
    std::vector<HexPaint> hexes(hexgrid::HexCount, HexPaint{Ground, Mark::None});
    struct Case {
        hexgrid::HexIndex hex;
        Rgb fill;
        Mark mark;
    };
    // Corners and inner hexes, odd and even columns, each kind of mark.
    const Case cases[] = {
        {0, Changed, Mark::None},
        {239, Ground, Mark::Mud},
        {240 * 50 + 101, Changed, Mark::Trail},
        {240 * 50 + 120, Ground, Mark::Impassable},
        {240 * 99 + 238, Changed, Mark::Walls},
        {240 * 20 + 7, Changed, Mark::None},
    };
    for (const Case& c : cases)
        hexes[static_cast<size_t>(c.hex)] = HexPaint{c.fill, c.mark};

    for (const int scale : {2, 3, 4}) {
        SCOPED_TRACE(scale);
        const render::Rgb32Image image = drawMapWithGdi(hexes, scale);
        const render::Point extent = render::mapExtent(scale);
        EXPECT_EQ(image.width, static_cast<int>(std::ceil(extent.x)));
        EXPECT_EQ(image.height, static_cast<int>(std::ceil(extent.y)));
        ASSERT_EQ(image.pixels.size(), static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
        // The paper in the margin.
        EXPECT_EQ(pixelAt(image, {1, 1}), word(render::Palette::Paper));
        EXPECT_EQ(pixelAt(image, {extent.x - 2, extent.y - 2}), word(render::Palette::Paper));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.hex);
            const render::Point centre = render::hexCentre(c.hex, scale);
            const uint32_t expected = c.mark == Mark::None ? word(c.fill) : word(render::markColour(c.mark));
            EXPECT_EQ(pixelAt(image, centre), expected);
        }
        // A hex next to a changed one keeps the ground's colour.
        EXPECT_EQ(pixelAt(image, render::hexCentre(240 * 20 + 9, scale)), word(Ground));
    }
}

} // namespace
} // namespace rutmire::window::win32
