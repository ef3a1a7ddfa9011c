// The preview's map drawn with GDI: each hex a flat-topped hexagon in its
// fill colour, then each mark as a dot at the hex's centre, on paper, at the
// places render/hex_geometry.h gives. The drawing goes into a memory bitmap,
// so it may be made on any thread (the preview runner's), and comes back as
// plain pixels for the window to show.
#pragma once

#include <vector>

#include "render/picture_plan.h"

namespace rutmire::window::win32 {

// The preview is drawn at two pixels a column at 96 pixels per inch, which
// fills its picture; a denser screen draws it larger, in whole pixels.
int previewScale(int dpi);

// The map part of a picture of `hexes` at `scale`, as wide and high as
// render::mapExtent gives, in 0xFFRRGGBB pixels. Throws std::runtime_error
// when GDI cannot make the bitmap.
render::Rgb32Image drawMapWithGdi(const std::vector<render::HexPaint>& hexes, int scale);

} // namespace rutmire::window::win32
