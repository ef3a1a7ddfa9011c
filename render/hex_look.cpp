/*
 * Reduces what the map's layers hold for one hex to a small look (ground, cover, mark, heights and
 * smoke), and turns looks into colours and names. lookOf reads the map; the colour and name
 * functions work from the look or its enums alone. Where several features share a hex, the order
 * of the tests decides which one shows. fillColour starts from the cover or ground colour and then
 * applies height, slope and smoke in that order. The mark isn't part of the fill and has a colour
 * function of its own.
 */
#include "hex_look.h"

#include <algorithm>
#include <cmath>

#include "mapfile/climate.h"
#include "mapfile/page_sets.h"

namespace rutmire::render {

namespace {

using mapfile::isMember;

// The ground each climate's pages, plain and raised, are coloured as.
constexpr Ground groundOfClimate(mapfile::Climate climate)
{
    switch (climate) {
    case mapfile::Climate::Summer: return Ground::Summer;
    case mapfile::Climate::Winter: return Ground::Winter;
    case mapfile::Climate::Desert: return Ground::Desert;
    case mapfile::Climate::Jungle: return Ground::Jungle;
    case mapfile::Climate::Rough: return Ground::RoughTheatre;
    }
    return Ground::OtherGround;
}

// Shading: the strongest lightening (at 200 m and above) and darkening (at
// 40 m below 0 and deeper), and how much a step of 15 m to the northern
// neighbour brightens or darkens a slope.
constexpr double HighestLight = 0.5;
// The distances are doubles so that dividing a height by them keeps the fraction.
constexpr double LightMetres = 200;
constexpr double DeepestDark = 0.45;
constexpr double DarkMetres = 40;
constexpr double SlopeLight = 0.12;
constexpr double SlopeMetres = 15;
// Smoke at level 100 covers three quarters of the colour below it.
constexpr double ThickestSmoke = 0.75;

// The first match wins: water bits hide any base image, and swamp pages come before the rough
// attribute, so a swamp hex that is also marked rough stays swamp.
Ground groundOf(const MapLayers& map, hexgrid::HexIndex hex, const mapfile::AttributeRecord& record)
{
    if (record.hasWaterBits())
        return Ground::Water;
    // Without a base image there is no page to look up, so only the rough attribute can still tell
    // the ground.
    const mapfile::ImageCode base = map.imageCode(mapfile::SectionType::BaseLayer, hex);
    if (mapfile::isNoImage(base))
        return record.hasRough() ? Ground::Rough : Ground::NoBaseImage;
    const uint8_t page = mapfile::ImagePage(base);
    if (isMember(page, mapfile::SwampPages))
        return Ground::Swamp;
    if (isMember(page, mapfile::RoughPages) || record.hasRough())
        return Ground::Rough;
    if (const auto climate = mapfile::climateOfPage(page))
        return groundOfClimate(*climate);
    return Ground::OtherGround;
}

// Finds trees that are drawn in the tree layer even where the hex's attributes don't record them.
bool hasTreeImage(const MapLayers& map, hexgrid::HexIndex hex)
{
    const mapfile::ImageCode code = map.imageCode(mapfile::SectionType::TreeLayer, hex);
    return !mapfile::isNoImage(code) && isMember(mapfile::ImagePage(code), mapfile::TreePages);
}

Rgb scaled(Rgb colour, double factor)
{
    // Clamping comes before the narrowing to a byte: 240 brightened by 1.12 gives 269 and is held
    // at 255, where a bare cast would wrap round to 13.
    auto channel = [factor](uint8_t c) { return static_cast<uint8_t>(std::clamp(std::lround(c * factor), 0L, 255L)); };
    return Rgb{channel(colour.r), channel(colour.g), channel(colour.b)};
}

} // namespace

// Gives `from` at t = 0 and `to` at t = 1; t must stay within that range, as it isn't clamped
// here. The difference is taken as int, so it may be negative: from 200 to 100 at 0.25 gives 175.
Rgb blend(Rgb from, Rgb to, double t)
{
    auto channel = [t](uint8_t a, uint8_t b) { return static_cast<uint8_t>(std::lround(a + (b - a) * t)); };
    return Rgb{channel(from.r, to.r), channel(from.g, to.g), channel(from.b, to.b)};
}

HexLook lookOf(const MapLayers& map, hexgrid::HexIndex hex)
{
    const mapfile::AttributeRecord record = map.record(hex);
    HexLook look;
    look.ground = groundOf(map, hex, record);
    // A road hides woods on the same hex, since a look holds one cover.
    if (record.hasSecondaryRoad())
        look.cover = Cover::Road;
    else if (record.hasTrees() || hasTreeImage(map, hex))
        look.cover = Cover::Woods;

    // One mark per hex, the first that applies. Mud on swamp ground is not marked, and such a hex
    // can still show its trail.
    if (record.hasImpassable())
        look.mark = Mark::Impassable;
    else if ((record.byte(3) & mapfile::Attr::BocageAndWall) != 0)
        look.mark = Mark::Walls;
    else if (record.hasMud() && look.ground != Ground::Swamp)
        look.mark = Mark::Mud;
    else if (record.hasTrail())
        look.mark = Mark::Trail;

    look.smokeLevel = record.smokeLevel();
    look.elevation = record.elevation();
    // On the north edge the hex's own height stands in for the missing neighbour, which makes the
    // slope there zero.
    const hexgrid::HexIndex north = hexgrid::FindNeighbours(hex)[hexgrid::N];
    look.northElevation = north == hexgrid::OffMap ? look.elevation : map.record(north).elevation();
    return look;
}

Rgb fillColour(const HexLook& look)
{
    Rgb colour = look.cover == Cover::Road    ? Palette::Road
                 : look.cover == Cover::Woods ? Palette::Woods
                                              : groundColour(look.ground);
    // Roads keep their plain colour at every height and slope; only smoke changes it. For other
    // hexes, 100 m blends a quarter of the way to paper (0.5 * 0.5), and 20 m below 0 goes 0.225
    // of the way to black.
    if (look.cover != Cover::Road) {
        if (look.elevation > 0)
            colour = blend(colour, Palette::Paper, HighestLight * std::min(look.elevation / LightMetres, 1.0));
        else if (look.elevation < 0)
            colour = blend(colour, Rgb{0, 0, 0}, DeepestDark * std::min(-look.elevation / DarkMetres, 1.0));
        // Light falls from the north: ground rising to its north neighbour
        // faces away from it.
        const double step = std::clamp((look.elevation - look.northElevation) / SlopeMetres, -1.0, 1.0);
        // A hex at 30 m with its north neighbour at 24 m gives a step of 0.4 and a factor of
        // 1.048; a difference of 15 m or more reaches the full 12 percent either way.
        if (step != 0)
            colour = scaled(colour, 1 + SlopeLight * step);
    }
    // Smoke is blended last so that it veils the shading too. Level 40 covers 0.3 of the colour,
    // and levels above 100 count as 100.
    if (look.smokeLevel > 0)
        colour = blend(colour, Palette::Smoke, ThickestSmoke * std::min(look.smokeLevel, uint8_t{100}) / 100.0);
    return colour;
}

Rgb groundColour(Ground ground)
{
    switch (ground) {
    case Ground::Water: return Palette::Water;
    case Ground::Swamp: return Palette::Swamp;
    case Ground::Rough: return Palette::Rough;
    case Ground::Summer: return Palette::Summer;
    case Ground::Winter: return Palette::Winter;
    case Ground::Desert: return Palette::Desert;
    case Ground::Jungle: return Palette::Jungle;
    case Ground::RoughTheatre: return Palette::RoughTheatre;
    case Ground::OtherGround: return Palette::OtherGround;
    case Ground::NoBaseImage: return Palette::NoBaseImage;
    }
    return Palette::NoBaseImage;
}

// Every cover other than a road gets the woods colour, so a caller must first check that the hex
// has a cover.
Rgb coverColour(Cover cover) { return cover == Cover::Road ? Palette::Road : Palette::Woods; }

Rgb markColour(Mark mark)
{
    switch (mark) {
    case Mark::Impassable: return Palette::Impassable;
    case Mark::Walls: return Palette::Walls;
    case Mark::Mud: return Palette::Mud;
    case Mark::Trail: return Palette::Trail;
    case Mark::None: break;
    }
    // Reached for Mark::None as well, so the ink colour returned here doesn't mean that a mark is
    // present.
    return Palette::Ink;
}

std::string_view groundName(Ground ground)
{
    switch (ground) {
    case Ground::Water: return "water";
    case Ground::Swamp: return "swamp and marsh";
    case Ground::Rough: return "rough ground";
    case Ground::Summer: return "summer ground";
    case Ground::Winter: return "winter ground";
    case Ground::Desert: return "desert ground";
    case Ground::Jungle: return "jungle ground";
    case Ground::RoughTheatre: return "rough theatre ground";
    case Ground::OtherGround: return "other ground";
    case Ground::NoBaseImage: return "no ground image";
    }
    return "";
}

std::string_view markName(Mark mark)
{
    switch (mark) {
    case Mark::Impassable: return "impassable";
    case Mark::Walls: return "bocage and walls";
    case Mark::Mud: return "mud";
    case Mark::Trail: return "trail";
    case Mark::None: break;
    }
    return "";
}

} // namespace rutmire::render
