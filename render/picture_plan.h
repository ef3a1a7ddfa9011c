// What a picture shows, before anything is drawn: the colour each hex is
// filled with and the mark at its centre, and the legend's header lines and
// rows, each with its swatch and count. A map's plan shows its terrain; a
// comparison's plan shows the map faded, with each hex that differs from the
// earlier map in the colour of its kind of change. picture.h draws plans.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "change_colours.h"
#include "hex_look.h"
#include "hexgrid/grid.h"

namespace rutmire::render {

struct HexPaint {
    Rgb fill;
    // Drawn as a dot of markColour(mark) over the fill; None draws nothing.
    Mark mark = Mark::None;
};

struct LegendRow {
    Rgb colour;
    bool dot = false; // a mark: a dot of that colour on paper, not a filled swatch
    std::string text; // the name and the count, "mud  12"
};

struct Legend {
    // The first line (the title) is set in bold.
    std::vector<std::string> header;
    std::vector<LegendRow> rows;
};

struct PicturePlan {
    // One per hex, in hex index order.
    std::vector<HexPaint> hexes;
    Legend legend;
};

// A drawn picture as plain pixels: one 32-bit word 0xFFRRGGBB per pixel, row
// by row, as a toolkit's RGB32 image holds it (picture.h draws them).
struct Rgb32Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

// How far a comparison fades the map under its marks toward the paper.
constexpr double ComparisonFade = 0.6;
// The colour an unchanged hex of that colour has in a comparison.
inline Rgb fadedColour(Rgb colour) { return blend(colour, Palette::Paper, ComparisonFade); }

// How much of a tint change's colour covers the faded map.
constexpr double TintShare = 0.5;
// The colour of `hex` in a comparison: faded where it is unchanged, the
// colour of its mark's kind where it changed (over the faded map for a tint).
Rgb comparisonColour(const MapLayers& after, const MapComparison& comparison, hexgrid::HexIndex hex);

// The map, each hex in its fillColour with its mark, and a legend headed by
// `title` and the range of elevations: every ground found, woods, roads and
// smoke, and every kind of mark, with the number of hexes of each.
PicturePlan planMap(const MapLayers& map, const std::string& title);

// `after` faded, each hex that differs from the earlier map in the colour of
// its mark's kind, and a legend headed by `title` and the number of hexes
// that differ: every kind found, with the hexes it marks and, where more
// hexes show it, how many in all.
PicturePlan planComparison(const MapLayers& after, const MapComparison& comparison, const std::string& title);

} // namespace rutmire::render
