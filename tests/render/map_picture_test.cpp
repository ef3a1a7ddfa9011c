#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "render_fixture.h"
#include "render/hex_geometry.h"
#include "render/picture.h"

namespace rutmire::render {
namespace {

using testing::MapDraft;
namespace Attr = mapfile::Attr;

// One hex of each kind, spread over the map so that no two touch, with the
// colour its centre must have. Every other hex is flat summer ground at 0 m.
struct HexCase {
    const char* kind;
    int hex;
    std::function<void(MapDraft&, int)> make;
    Rgb colour;
};

const std::vector<HexCase>& hexCases()
{
    // clang-format off
    static const std::vector<HexCase> cases{
        // The four corners: 0 and 23760 in even columns, 239 and 23999 in odd ones.
        {"water in the north-west corner", 0, [](MapDraft& m, int h) { m.record(h).bytes()[2] |= Attr::Water2; }, Palette::Water},
        {"winter ground in the north-east corner", 239, [](MapDraft& m, int h) { m.setBase(h, 10); }, Palette::Winter},
        {"desert ground in the south-west corner", 23760, [](MapDraft& m, int h) { m.setBase(h, 21); }, Palette::Desert},
        {"jungle ground in the south-east corner", 23999, [](MapDraft& m, int h) { m.setBase(h, 70); }, Palette::Jungle},
        {"rough theatre ground", 2405, [](MapDraft& m, int h) { m.setBase(h, 77); }, Palette::RoughTheatre},
        {"a rough page", 2410, [](MapDraft& m, int h) { m.setBase(h, 12); }, Palette::Rough},
        {"the rough bit on summer ground", 2415, [](MapDraft& m, int h) { m.record(h).setRough(); }, Palette::Rough},
        {"a swamp page", 2420, [](MapDraft& m, int h) { m.setBase(h, 57); }, Palette::Swamp},
        {"mud on swamp shows the swamp", 2425, [](MapDraft& m, int h) { m.setBase(h, 5); m.record(h).setMud(); }, Palette::Swamp},
        {"a village page", 2430, [](MapDraft& m, int h) { m.setBase(h, 28); }, Palette::OtherGround},
        {"a base code with a byte 255", 2435, [](MapDraft& m, int h) { m.layer(2).setCode(h, {255, 0}); }, Palette::NoBaseImage},
        {"water bits over a swamp page", 2440, [](MapDraft& m, int h) { m.setBase(h, 16); m.record(h).bytes()[0] |= Attr::Water0; }, Palette::Water},
        {"the trees bit", 4807, [](MapDraft& m, int h) { m.record(h).setTrees(); }, Palette::Woods},
        {"a winter tree image alone", 4812, [](MapDraft& m, int h) { m.layer(6).setCode(h, mapfile::makeImageCode(30, 7)); }, Palette::Woods},
        {"a swamp image at tree height is no woods", 4817, [](MapDraft& m, int h) { m.layer(6).setCode(h, mapfile::makeImageCode(5, 7)); }, Palette::Summer},
        {"a secondary road through woods", 4822, [](MapDraft& m, int h) { m.record(h).bytes()[0] |= Attr::SecondaryRoad | Attr::Trees; }, Palette::Road},
        {"mud", 7209, [](MapDraft& m, int h) { m.record(h).setMud(); }, Palette::Mud},
        {"a trail", 7214, [](MapDraft& m, int h) { m.record(h).setTrail(); }, Palette::Trail},
        {"bocage and walls", 7219, [](MapDraft& m, int h) { m.record(h).setBocageAndWall(); }, Palette::Walls},
        {"impassable woods", 7224, [](MapDraft& m, int h) { m.record(h).setTrees(); m.record(h).setImpassable(); }, Palette::Impassable},
        {"impassable over walls and mud", 7229, [](MapDraft& m, int h) { m.record(h).setMud(); m.record(h).setBocageAndWall(); m.record(h).setImpassable(); }, Palette::Impassable},
        // Smoke at 100 covers three quarters: 168 + (116 - 168) * 0.75 = 129, ...
        {"thick smoke", 9611, [](MapDraft& m, int h) { m.record(h).setSmokeLevel(100); }, Rgb{129, 137, 124}},
        {"smoke above 100 counts as 100", 9616, [](MapDraft& m, int h) { m.record(h).setSmokeLevel(250); }, Rgb{129, 137, 124}},
        // A plateau at 100 m two hexes high: 100 m lightens by a quarter
        // toward white; light falls from the north, so its north edge is
        // lit (1.12 of the colour) and the ground south of it in shade (0.88).
        {"a hex at 100 m on a plateau", 12013, [](MapDraft& m, int h) { m.record(h).setElevation(100); m.record(h - 240).setElevation(100); }, Rgb{190, 214, 148}},
        {"the plateau's lit north edge", 11773, [](MapDraft&, int) {}, Rgb{213, 240, 166}},
        {"the ground south of the plateau, in shade", 12253, [](MapDraft&, int) {}, Rgb{148, 176, 99}},
        // A pool 20 m deep: darkened by 0.45 * 20 / 40, 72 * 0.775 = 56, ...;
        // its north edge falls away from the light, the shore south of it
        // rises toward it.
        {"water 20 m deep", 12020, [](MapDraft& m, int h) { for (const int p : {h, h - 240}) { m.record(p).bytes()[0] |= Attr::Water0; m.record(p).setElevation(-20); } }, Rgb{56, 99, 155}},
        {"the pool's north edge, in shade", 11780, [](MapDraft&, int) {}, Rgb{49, 87, 136}},
        {"the shore south of the pool, lit", 12260, [](MapDraft&, int) {}, Rgb{188, 224, 125}},
    };
    // clang-format on
    return cases;
}

TEST(MapPicture, EachKindOfHexHasItsColourAtItsPlace)
{
    MapDraft draft;
    std::vector<Rgb> expected(hexgrid::HexCount, Palette::Summer);
    for (const HexCase& c : hexCases()) {
        c.make(draft, c.hex);
        expected[static_cast<size_t>(c.hex)] = c.colour;
    }

    const MapLayers map = draft.layers();
    for (const int scale : {2, 7}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        const Picture picture = drawMap(map, PictureOptions{scale, "test map"});
        for (const HexCase& c : hexCases()) {
            SCOPED_TRACE(c.kind);
            EXPECT_EQ(picture.pixelAt(hexCentre(c.hex, scale)), c.colour);
        }
        // Every other hex keeps the plain colour: nothing is drawn out of place.
        int wrong = 0;
        for (hexgrid::HexIndex hex = 0; hex < hexgrid::HexCount; ++hex)
            if (picture.pixelAt(hexCentre(hex, scale)) != expected[static_cast<size_t>(hex)] && ++wrong <= 5)
                ADD_FAILURE() << "hex " << hex << " is " << picture.pixelAt(hexCentre(hex, scale)) << ", not "
                              << expected[static_cast<size_t>(hex)];
        EXPECT_EQ(wrong, 0);
        // The legend lies below the map, inside the picture.
        EXPECT_GT(picture.height(), mapExtent(scale).y + 40);
        EXPECT_GE(picture.width(), mapExtent(scale).x);
    }
}

TEST(MapPicture, MissingAndShortSectionsShowNoImageAndClearGround)
{
    MapLayers map;
    // A base layer that ends after hex 99: the rest has no base image.
    map.takeSection(2, std::vector<uint8_t>(200, 0));
    const Picture picture = drawMap(map, PictureOptions{3, "short"});
    EXPECT_EQ(picture.pixelAt(hexCentre(99, 3)), Palette::Summer);
    EXPECT_EQ(picture.pixelAt(hexCentre(100, 3)), Palette::NoBaseImage);
    EXPECT_EQ(picture.pixelAt(hexCentre(23999, 3)), Palette::NoBaseImage);
}

} // namespace
} // namespace rutmire::render
