// The palette in pictures as drawn: at a small scale mud, rough ground and
// trails are told apart hex by hex, also as seen with colour blindness; and
// the sample picture as each form of colour blindness sees it, written into
// the build folder for a designer to look at.
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "colour_vision.h"
#include "render_fixture.h"
#include "render/hex_geometry.h"
#include "render/picture.h"

namespace rutmire::render {
namespace {

using testing::MapDraft;
using testing::seenDistance;
using testing::Vision;
using testing::visionName;
using testing::Visions;

// The pixels of a hex that are its own at every scale: those inside the
// circle its flat sides touch.
std::vector<Rgb> hexPixels(const Picture& picture, hexgrid::HexIndex hex, int scale)
{
    const Point centre = hexCentre(hex, scale);
    const double inner = hexHeight(scale) / 2;
    std::vector<Rgb> pixels;
    for (int y = static_cast<int>(centre.y - inner); y <= static_cast<int>(centre.y + inner); ++y)
        for (int x = static_cast<int>(centre.x - inner); x <= static_cast<int>(centre.x + inner); ++x)
            if (std::hypot(x + 0.5 - centre.x, y + 0.5 - centre.y) <= inner)
                pixels.push_back(picture.pixel(x, y));
    return pixels;
}

// What a hex looks like from a little way off: the mean of its pixels.
Rgb meanColour(const std::vector<Rgb>& pixels)
{
    double r = 0, g = 0, b = 0;
    for (const Rgb p : pixels) {
        r += p.r;
        g += p.g;
        b += p.b;
    }
    const double n = static_cast<double>(pixels.size());
    return Rgb{static_cast<uint8_t>(std::lround(r / n)), static_cast<uint8_t>(std::lround(g / n)),
               static_cast<uint8_t>(std::lround(b / n))};
}

TEST(ColourVisionPicture, MudRoughGroundAndTrailsAreToldApartAtScaleThree)
{
    // Hexes of one kind may look alike (mud on either ground); hexes of
    // two kinds must not.
    enum Kind { Mud, Rough, Trail, Plain };
    // clang-format off
    struct Case {
        const char* name;
        Kind kind;
        int hex;
        void (*make)(MapDraft&, int);
    } const cases[]{
        {"mud on summer ground", Mud, 2405, [](MapDraft& m, int h) { m.record(h).setMud(); }},
        {"rough ground", Rough, 2410, [](MapDraft& m, int h) { m.record(h).setRough(); }},
        {"mud on rough ground", Mud, 2415, [](MapDraft& m, int h) { m.record(h).setRough(); m.record(h).setMud(); }},
        {"a trail on summer ground", Trail, 2420, [](MapDraft& m, int h) { m.record(h).setTrail(); }},
        {"a trail on rough ground", Trail, 2425, [](MapDraft& m, int h) { m.record(h).setRough(); m.record(h).setTrail(); }},
        {"summer ground", Plain, 2430, [](MapDraft&, int) {}},
    };
    // clang-format on
    MapDraft draft;
    for (const Case& c : cases)
        c.make(draft, c.hex);
    const int scale = 3;
    const Picture picture = drawMap(draft.layers(), PictureOptions{scale, "small"});
    std::vector<Rgb> looks;
    for (const Case& c : cases) {
        const std::vector<Rgb> pixels = hexPixels(picture, c.hex, scale);
        ASSERT_GE(pixels.size(), 8u);
        looks.push_back(meanColour(pixels));
    }
    // A mark covers at least half of its hex's own pixels.
    for (const Case& c : cases) {
        if (c.kind != Mud && c.kind != Trail)
            continue;
        SCOPED_TRACE(c.name);
        const std::vector<Rgb> pixels = hexPixels(picture, c.hex, scale);
        const Rgb mark = c.kind == Mud ? Palette::Mud : Palette::Trail;
        EXPECT_GE(2 * std::count(pixels.begin(), pixels.end(), mark), static_cast<long>(pixels.size()));
    }
    for (size_t i = 0; i < looks.size(); ++i)
        for (size_t j = i + 1; j < looks.size(); ++j)
            for (const Vision vision : Visions) {
                if (cases[i].kind == cases[j].kind)
                    continue;
                SCOPED_TRACE(std::string(cases[i].name) + " and " + cases[j].name + ", " + visionName(vision));
                EXPECT_GE(seenDistance(looks[i], looks[j], vision), 15) << looks[i] << " and " << looks[j];
            }
}

// The picture as seen with `vision`, saved as a PNG file.
void saveSeen(const Picture& picture, Vision vision, const std::filesystem::path& file)
{
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, picture.width(), picture.height());
    ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
    unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    std::map<uint32_t, uint32_t> seenWords; // a picture has few colours
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const Rgb c = picture.pixel(x, y);
            const uint32_t word = uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b;
            auto [at, fresh] = seenWords.try_emplace(word, 0);
            if (fresh) {
                const Rgb s = testing::seen(c, vision);
                at->second = uint32_t{s.r} << 16 | uint32_t{s.g} << 8 | s.b;
            }
            std::memcpy(data + static_cast<ptrdiff_t>(y) * stride + 4 * x, &at->second, sizeof(uint32_t));
        }
    cairo_surface_mark_dirty(image);
    EXPECT_EQ(cairo_surface_write_to_png(image, file.string().c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(image);
}

// The sample map at the README's scale as each form of colour blindness sees
// it, in build/tests/render/colour-vision/, to look at after changing a colour.
TEST(ColourVisionPicture, TheSampleMapAsEachFormOfColourBlindnessSeesIt)
{
    const int scale = 3;
    const MapLayers map = ReadMapLayers(RUTMIRE_SAMPLE_MAP);
    const Picture picture = drawMap(map, PictureOptions{scale, "pzmap001.dat"});
    const std::filesystem::path folder = RUTMIRE_VISION_PICTURES;
    std::filesystem::create_directories(folder);
    // A hex with mud, to find again in each view.
    hexgrid::HexIndex mud = 0;
    while (mud < hexgrid::HexCount && lookOf(map, mud).mark != Mark::Mud)
        ++mud;
    ASSERT_LT(mud, hexgrid::HexCount) << "the sample map has mud";
    for (const Vision vision : Visions) {
        SCOPED_TRACE(visionName(vision));
        const std::filesystem::path file = folder / ("sample-map-" + visionName(vision) + ".png");
        saveSeen(picture, vision, file);
        cairo_surface_t* back = cairo_image_surface_create_from_png(file.string().c_str());
        ASSERT_EQ(cairo_surface_status(back), CAIRO_STATUS_SUCCESS);
        EXPECT_EQ(cairo_image_surface_get_width(back), picture.width());
        EXPECT_EQ(cairo_image_surface_get_height(back), picture.height());
        const Point centre = hexCentre(mud, scale);
        uint32_t word = 0;
        std::memcpy(&word,
                    cairo_image_surface_get_data(back) +
                        static_cast<ptrdiff_t>(centre.y) * cairo_image_surface_get_stride(back) +
                        4 * static_cast<int>(centre.x),
                    sizeof word);
        const Rgb expected = testing::seen(Palette::Mud, vision);
        EXPECT_EQ((Rgb{static_cast<uint8_t>(word >> 16), static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word)}),
                  expected);
        cairo_surface_destroy(back);
    }
}

} // namespace
} // namespace rutmire::render
