/*
 * Paints the hexes into an off-screen GDI bitmap and copies the result out as opaque pixels. Paper
 * goes down first, then the fills, then the marks, each pass covering the one before where they
 * overlap. The bitmap lives for one call, and the returned image holds its own copy of the pixels.
 */
#include "preview_picture.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "render/hex_geometry.h"
#include "window/win32/pixel_bitmap.h"

namespace rutmire::window::win32 {

namespace {

using render::HexPaint;
using render::Mark;
using render::Point;
using render::Rgb;

COLORREF colourOf(Rgb colour) { return RGB(colour.r, colour.g, colour.b); }

int pixel(double coordinate) { return static_cast<int>(std::lround(coordinate)); }

// A memory bitmap of 32-bit pixels, top row first, selected into a DC of its own.
class MemoryBitmap {
public:
    MemoryBitmap(int width, int height)
    {
        const BITMAPINFO info = pixelBitmapInfo(width, height);
        m_dc = CreateCompatibleDC(nullptr);
        m_bitmap = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &m_bits, nullptr, 0);
        if (!m_dc || !m_bitmap || !m_bits) {
            // The destructor does not run when a constructor throws, so whatever was made is freed
            // here.
            release();
            throw std::runtime_error("cannot make the preview's bitmap");
        }
        m_old = SelectObject(m_dc, m_bitmap);
    }
    ~MemoryBitmap() { release(); }
    MemoryBitmap(const MemoryBitmap&) = delete;
    MemoryBitmap& operator=(const MemoryBitmap&) = delete;

    HDC dc() const { return m_dc; }
    const void* bits() const { return m_bits; }

private:
    void release()
    {
        // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back
        // first.
        if (m_dc && m_old)
            SelectObject(m_dc, m_old);
        if (m_bitmap)
            DeleteObject(m_bitmap);
        if (m_dc)
            DeleteDC(m_dc);
        m_dc = nullptr;
        m_bitmap = nullptr;
    }

    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
    void* m_bits = nullptr;
};

} // namespace

// Whole-number division rounds down: 120 dpi gives 240 / 96 = 2 and 144 dpi gives 3; below 96 dpi
// the scale stays 2.
int previewScale(int dpi) { return std::max(2, 2 * dpi / 96); }

render::Rgb32Image drawMapWithGdi(const std::vector<HexPaint>& hexes, int scale)
{
    const Point extent = render::mapExtent(scale);
    render::Rgb32Image image;
    image.width = static_cast<int>(std::ceil(extent.x));
    image.height = static_cast<int>(std::ceil(extent.y));
    MemoryBitmap bitmap(image.width, image.height);
    const HDC dc = bitmap.dc();

    const RECT all{0, 0, image.width, image.height};
    SetDCBrushColor(dc, colourOf(render::Palette::Paper));
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));

    // The outline in the fill's colour too, so that neighbouring hexes meet
    // without a seam of paper between them.
    SelectObject(dc, GetStockObject(DC_BRUSH));
    SelectObject(dc, GetStockObject(DC_PEN));
    // Entries past the grid's hex count are ignored; when there are fewer, the remaining hexes
    // stay paper.
    const size_t count = std::min<size_t>(hexes.size(), hexgrid::HexCount);
    for (size_t hex = 0; hex < count; ++hex) {
        const auto corners =
            render::hexCorners(render::hexCentre(static_cast<hexgrid::HexIndex>(hex), scale), render::hexRadius(scale));
        std::array<POINT, 6> points{};
        for (size_t k = 0; k < corners.size(); ++k)
            points[k] = {pixel(corners[k].x), pixel(corners[k].y)};
        const COLORREF fill = colourOf(hexes[hex].fill);
        SetDCBrushColor(dc, fill);
        SetDCPenColor(dc, fill);
        Polygon(dc, points.data(), static_cast<int>(points.size()));
    }
    // Every mark after every fill: a mark may be wider than its hex.
    const double radius = render::markRadius(scale);
    for (size_t hex = 0; hex < count; ++hex) {
        if (hexes[hex].mark == Mark::None)
            continue;
        const Point centre = render::hexCentre(static_cast<hexgrid::HexIndex>(hex), scale);
        const COLORREF colour = colourOf(render::markColour(hexes[hex].mark));
        SetDCBrushColor(dc, colour);
        SetDCPenColor(dc, colour);
        // Ellipse leaves out the right and bottom edges of its box, hence the + 1: centre 10 and
        // radius 3 give 7 to 14, covering pixels 7 to 13, evenly about 10.
        Ellipse(dc, pixel(centre.x - radius), pixel(centre.y - radius), pixel(centre.x + radius) + 1,
                pixel(centre.y + radius) + 1);
    }
    // GDI may still hold batched drawing calls; they must finish before the bitmap's memory is
    // read directly.
    GdiFlush();

    image.pixels.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
    // One copy serves, as 32-bit rows have no padding and both sides run top row first.
    std::memcpy(image.pixels.data(), bitmap.bits(), image.pixels.size() * sizeof(uint32_t));
    // GDI leaves the top byte 0; the image's pixels are opaque.
    for (uint32_t& word : image.pixels)
        word |= 0xFF000000u;
    return image;
}

} // namespace rutmire::window::win32
