// The legend's text: drawn in any script the installed fonts cover, and
// grown with the scale so that it keeps its size beside the map.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "render_fixture.h"
#include "render/hex_geometry.h"
#include "render/picture.h"
#include "render/picture_plan.h"

namespace rutmire::render {
namespace {

using testing::MapDraft;

// The smallest box holding every pixel of the band that is not paper.
struct InkBox {
    int left = 0, top = 0, right = -1, bottom = -1; // inclusive; right < left when no ink
    int pixels = 0;
    int height() const { return pixels == 0 ? 0 : bottom - top + 1; }
    int width() const { return pixels == 0 ? 0 : right - left + 1; }
};

InkBox inkIn(const Picture& picture, int top, int bottom)
{
    InkBox box;
    box.left = picture.width();
    box.top = bottom;
    for (int y = std::max(top, 0); y < std::min(bottom, picture.height()); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) != Palette::Paper) {
                ++box.pixels;
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

int mapHeight(int scale) { return static_cast<int>(std::ceil(mapExtent(scale).y)); }

// A plan with a legend of a header alone: the title is its only ink.
PicturePlan titleOnly(const std::string& title)
{
    PicturePlan plan;
    plan.hexes.assign(hexgrid::HexCount, HexPaint{Palette::Summer, Mark::None});
    plan.legend.header = {title};
    return plan;
}

// The title and one row, which fits beside it at every scale, so that the
// legend has as many lines at each.
PicturePlan titleAndRow()
{
    PicturePlan plan = titleOnly("Legend size");
    plan.legend.rows.push_back({Palette::Water, false, "water  12"});
    return plan;
}

// The title's line, the first below the map: 16 px at zoom 1.
InkBox titleInk(const Picture& picture, int scale)
{
    const int top = mapHeight(scale);
    return inkIn(picture, top, top + static_cast<int>(std::ceil(16 * legendZoom(scale))));
}

TEST(PictureText, TheLegendGrowsWithTheScaleWithinBounds)
{
    struct Case {
        int smaller, larger;
        double ratio; // of the larger picture's legend to the smaller's
    } const cases[]{
        {1, 4, 1.0}, // at the default scale and below, one size
        {4, 8, 2.0},
        {6, 12, 2.0},
        {12, 24, 1.0}, // three times the default size at most
    };
    const PicturePlan plan = titleAndRow();
    for (const Case& c : cases) {
        SCOPED_TRACE("scales " + std::to_string(c.smaller) + " and " + std::to_string(c.larger));
        EXPECT_DOUBLE_EQ(legendZoom(c.larger) / legendZoom(c.smaller), c.ratio);
        const Picture small = drawPlan(plan, c.smaller);
        const Picture large = drawPlan(plan, c.larger);
        // The legend's height, less the margin under it, which stays.
        const double smallLegend = small.height() - mapHeight(c.smaller) - MapMargin;
        const double largeLegend = large.height() - mapHeight(c.larger) - MapMargin;
        EXPECT_NEAR(largeLegend / smallLegend, c.ratio, 0.05 * c.ratio);
        // The title's letters grow with it.
        const InkBox smallTitle = titleInk(small, c.smaller);
        const InkBox largeTitle = titleInk(large, c.larger);
        ASSERT_GT(smallTitle.pixels, 0);
        EXPECT_NEAR(double(largeTitle.height()) / smallTitle.height(), c.ratio, 0.2 * c.ratio);
        EXPECT_NEAR(double(largeTitle.width()) / smallTitle.width(), c.ratio, 0.1 * c.ratio);
        // So does the row's swatch, the water-coloured square under it.
        // The map has no water: the swatch's inside is the only water.
        auto swatchSide = [](const Picture& picture) {
            int area = 0;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    area += picture.pixel(x, y) == Palette::Water;
            return std::sqrt(double(area));
        };
        EXPECT_NEAR(swatchSide(large) / swatchSide(small), c.ratio, 0.25 * c.ratio);
    }
}

// Titles as designers name their maps, in the scripts the packaged fonts
// cover.
const std::vector<std::pair<const char*, std::string>>& titlesInScripts()
{
    static const std::vector<std::pair<const char*, std::string>> titles{
        {"Latin", "Operation Kettle 1944"},
        {"Cyrillic", "Прохоровка, июль 1943"},
        {"Greek", "Μάχη της Κρήτης"},
        {"Arabic", "معركة العلمين"},
        {"CJK", "硫黄島の戦い"},
    };
    return titles;
}

TEST(PictureText, TheInstalledFontsDrawEveryScriptOfTheTitles)
{
    for (const auto& [script, title] : titlesInScripts()) {
        SCOPED_TRACE(script);
        EXPECT_EQ(undrawableCharacters(title), 0);
    }
    // A character of the private use planes is in no font: the count sees it.
    EXPECT_EQ(undrawableCharacters("map \xF4\x8F\xBF\xBD"), 1); // U+10FFFD
}

TEST(PictureText, ACyrillicTitleDrawsItsLettersWhereTheTitleStands)
{
    const int scale = 3;
    const Picture first = drawPlan(titleOnly("Прохоровка"), scale);
    const Picture second = drawPlan(titleOnly("Сталинград"), scale);
    const InkBox ink = titleInk(first, scale);
    ASSERT_GT(ink.pixels, 30);
    // The line starts at the margin and holds ten letters, each a few pixels
    // wide; nothing is drawn below it.
    EXPECT_NEAR(ink.left, MapMargin, 2);
    EXPECT_GT(ink.width(), 50);
    EXPECT_LT(ink.width(), 200);
    EXPECT_EQ(inkIn(first, ink.bottom + 2, first.height()).pixels, 0);
    // Letters, not one box per character: two names of as many letters
    // differ in their ink.
    int differing = 0;
    for (int y = ink.top; y <= ink.bottom; ++y)
        for (int x = ink.left; x <= ink.right; ++x)
            differing += first.pixel(x, y) != second.pixel(x, y);
    EXPECT_GT(differing, ink.pixels / 4);
}

} // namespace
} // namespace rutmire::render
