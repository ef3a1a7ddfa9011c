// What one hex shows in a picture: its ground by climate group and page set,
// the woods, roads and smoke over it, a mark for mud, trails, walls or
// impassable ground, and its elevation as shading. The colours live here too.
#pragma once

#include <cstdint>
#include <string_view>

#include "changes/map_layers.h"
#include "hexgrid/grid.h"

namespace rutmire::render {

// The pictures read maps as the comparison does.
using changes::MapLayers;
using changes::ReadMapLayers;

struct Rgb {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    friend constexpr bool operator==(Rgb, Rgb) = default;
};

// The ground a hex is coloured by, from its base image and attribute record.
// Water (any of the three water bits) comes first, then the swamp and marsh
// pages, rough ground (a rough page or the Rough bit), the five climate
// groups, any other image (villages, features laid as ground), and last a
// hex with no base image at all.
enum class Ground : uint8_t {
    Water,
    Swamp,
    Rough,
    Summer,
    Winter,
    Desert,
    Jungle,
    RoughTheatre,
    OtherGround,
    NoBaseImage,
};
constexpr int GroundKinds = 10;

// What is drawn over the ground in the whole hex: woods, or a secondary
// road, which the game keeps clear of trees.
enum class Cover : uint8_t { Open, Woods, Road };

// One point mark at the hex's centre, the most important first: impassable,
// bocage and walls, mud (not drawn on swamp, which carries the mud bit as a
// rule), trail.
enum class Mark : uint8_t { None, Impassable, Walls, Mud, Trail };

struct HexLook {
    Ground ground = Ground::NoBaseImage;
    Cover cover = Cover::Open;
    Mark mark = Mark::None;
    uint8_t smokeLevel = 0;     // 0..100 as stored; more is drawn as 100
    int16_t elevation = 0;      // metres
    int16_t northElevation = 0; // of the hex to the north, or its own on row 0
};

HexLook lookOf(const MapLayers& map, hexgrid::HexIndex hex);

// The colour of the hex's whole area: ground or cover, shaded by elevation
// (higher is lighter, below 0 m darker, facing north-up slopes a little
// lighter), then greyed by smoke. Flat ground at 0 m without smoke has the
// plain colour of its ground or cover.
Rgb fillColour(const HexLook& look);

// The marks stand apart from each other and from every ground and cover they
// may sit on, and mud, rough ground and trails from each other, also as seen
// with deuteranopia, protanopia and tritanopia (tests/render/colour_vision_test.cpp).
namespace Palette {
// ground
constexpr Rgb Water{72, 128, 200};
constexpr Rgb Swamp{96, 138, 122};
constexpr Rgb Rough{152, 128, 100};
constexpr Rgb Summer{168, 200, 112};
constexpr Rgb Winter{234, 238, 242};
constexpr Rgb Desert{228, 206, 150};
constexpr Rgb Jungle{104, 168, 84};
constexpr Rgb RoughTheatre{194, 180, 142};
constexpr Rgb OtherGround{204, 198, 188};
constexpr Rgb NoBaseImage{120, 120, 132};
// cover
constexpr Rgb Woods{36, 104, 44};
constexpr Rgb Road{176, 76, 64};
// smoke is blended in up to three quarters at level 100
constexpr Rgb Smoke{116, 116, 128};
// marks
constexpr Rgb Impassable{230, 80, 16};
constexpr Rgb Walls{64, 36, 104};
constexpr Rgb Mud{56, 16, 0};
constexpr Rgb Trail{248, 168, 24};
// the paper around the map and the legend's text
constexpr Rgb Paper{255, 255, 255};
constexpr Rgb Ink{24, 24, 24};
} // namespace Palette

Rgb groundColour(Ground ground);
Rgb coverColour(Cover cover); // Open gives no colour of its own: not called with it
Rgb markColour(Mark mark);    // None: not called with it

std::string_view groundName(Ground ground);
std::string_view markName(Mark mark);

// `t` of the way from `from` to `to`, t in 0..1, rounded.
Rgb blend(Rgb from, Rgb to, double t);

} // namespace rutmire::render
