// Where each hex stands in a picture of the map: flat-topped hexagons in
// vertical columns, odd columns half a hex lower, column 0 at the west edge
// and row 0 at the north edge, inside a small margin.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>

#include "hexgrid/grid.h"

namespace rutmire::render {

struct Point {
    double x = 0;
    double y = 0;
};

// Blank pixels around the map on every side.
constexpr double MapMargin = 8;

// The scale is the distance in pixels between the centres of two adjacent
// columns, so a picture at scale s is about 240 s pixels wide. A flat-topped
// hexagon whose columns stand that far apart has a corner radius of 2s/3 and
// a height of 2s/sqrt(3).
constexpr double hexRadius(double scale) { return scale * 2.0 / 3.0; }
inline double hexHeight(double scale) { return hexRadius(scale) * std::sqrt(3.0); }

// The centre of `hex` (0..23999) in picture pixels.
inline Point hexCentre(hexgrid::HexIndex hex, double scale)
{
    const int column = hex % hexgrid::MapColumns;
    const int row = hex / hexgrid::MapColumns;
    const double height = hexHeight(scale);
    return Point{MapMargin + hexRadius(scale) + scale * column,
                 MapMargin + height / 2 + height * row + ((column % 2) != 0 ? height / 2 : 0.0)};
}

// The six corners of a hexagon of corner radius `radius` around `centre`,
// starting at the east corner and going round clockwise on the screen.
inline std::array<Point, 6> hexCorners(Point centre, double radius)
{
    const double half = radius / 2;
    const double rise = radius * std::sqrt(3.0) / 2;
    return {{{centre.x + radius, centre.y},
             {centre.x + half, centre.y + rise},
             {centre.x - half, centre.y + rise},
             {centre.x - radius, centre.y},
             {centre.x - half, centre.y - rise},
             {centre.x + half, centre.y - rise}}};
}

// A mark covers the middle of its hex. At small scales that would be a pixel
// or two, which blends with the ground into a colour of its own (mud on
// summer ground looked like rough ground at scale 3): there it fills the
// circle inside the hex, up to a radius of 2 pixels, and is never less than
// a pixel. The map pictures and the window's preview both draw marks this
// size.
constexpr double MarkShare = 0.45;
constexpr double SmallMarkRadius = 2.0;
constexpr double MinMarkRadius = 0.8;

// The radius in pixels of the round mark drawn on a hex at `scale`.
inline double markRadius(double scale)
{
    const double small = std::min(hexHeight(scale) / 2, SmallMarkRadius);
    return std::max({MarkShare * hexRadius(scale), small, MinMarkRadius});
}

// The size in pixels of the map part of a picture, margins included.
inline Point mapExtent(double scale)
{
    return Point{2 * MapMargin + scale * (hexgrid::MapColumns - 1) + 2 * hexRadius(scale),
                 2 * MapMargin + hexHeight(scale) * (hexgrid::MapRows + 0.5)};
}

} // namespace rutmire::render
