// The design places the window's controls in pixels at 96 pixels per inch;
// on a screen of another density every length is scaled by dpi / 96,
// rounded as Windows' MulDiv rounds (halves away from zero).
#pragma once

#include "window/window_layout.h"

namespace rutmire::window::win32 {

inline constexpr int DesignDpi = 96;

constexpr int scaled(int length, int dpi)
{
    const long long product = static_cast<long long>(length) * dpi;
    const long long half = DesignDpi / 2;
    return static_cast<int>(product >= 0 ? (product + half) / DesignDpi : -((-product + half) / DesignDpi));
}

// A rectangle scaled by its edges, so that controls that touch at 96 dpi
// still touch at any density.
constexpr ControlRect scaled(const ControlRect& rect, int dpi)
{
    const int left = scaled(rect.left, dpi);
    const int top = scaled(rect.top, dpi);
    return {left, top, scaled(rect.right(), dpi) - left, scaled(rect.bottom(), dpi) - top};
}

} // namespace rutmire::window::win32
