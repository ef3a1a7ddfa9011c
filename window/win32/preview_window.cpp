/*
 * Paints a picture window from an image pointer kept in the window's user data. Setting a new
 * pointer only marks the window for repainting; the drawing happens when the paint message arrives
 * and reads the pointer then, so it shows what the image holds at that moment.
 */
#include "preview_window.h"

#include <algorithm>

#include "window/win32/pixel_bitmap.h"

namespace rutmire::window::win32 {

namespace {

void paint(HWND picture, HDC dc)
{
    RECT area{};
    GetClientRect(picture, &area);
    const auto* image = reinterpret_cast<const render::Rgb32Image*>(GetWindowLongPtrW(picture, GWLP_USERDATA));
    RECT map{0, 0, 0, 0};
    if (image && image->width > 0 && image->height > 0 && area.right > 0 && area.bottom > 0) {
        // The smaller ratio keeps the proportions, and 1.0 stops enlargement: a 400 by 200 image
        // in a 300 by 200 area gives 0.75, so 300 by 150.
        const double fit = std::min(
            {1.0, static_cast<double>(area.right) / image->width, static_cast<double>(area.bottom) / image->height});
        map.right = static_cast<int>(image->width * fit);
        map.bottom = static_cast<int>(image->height * fit);
        const BITMAPINFO info = pixelBitmapInfo(image->width, image->height);
        if (map.right == image->width && map.bottom == image->height) {
            SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(image->width), static_cast<DWORD>(image->height), 0, 0, 0,
                              static_cast<UINT>(image->height), image->pixels.data(), &info, DIB_RGB_COLORS);
        } else {
            SetStretchBltMode(dc, HALFTONE);
            // HALFTONE needs the brush origin set again after the mode, or brushes may be
            // misaligned.
            SetBrushOrgEx(dc, 0, 0, nullptr);
            StretchDIBits(dc, 0, 0, map.right, map.bottom, 0, 0, image->width, image->height, image->pixels.data(),
                          &info, DIB_RGB_COLORS, SRCCOPY);
        }
    }
    const HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
    // Without an image the map is empty, so this strip fills the whole area and the one below has
    // no width.
    const RECT right{map.right, 0, area.right, area.bottom};
    const RECT below{0, map.bottom, map.right, area.bottom};
    FillRect(dc, &right, face);
    FillRect(dc, &below, face);
}

LRESULT CALLBACK previewProcedure(HWND picture, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // Claims the erasing as done: paint covers the area itself, and a background drawn first would
    // flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT painting{};
        const HDC dc = BeginPaint(picture, &painting);
        paint(picture, dc);
        EndPaint(picture, &painting);
        return 0;
    }
    case WM_PRINTCLIENT: paint(picture, reinterpret_cast<HDC>(wParam)); return 0;
    default: return DefWindowProcW(picture, message, wParam, lParam);
    }
}

} // namespace

void registerPreviewClass(HINSTANCE instance)
{
    WNDCLASSEXW previewClass{};
    // A class already registered is left as it is, so the call may be repeated.
    if (GetClassInfoExW(instance, PreviewClassName, &previewClass))
        return;
    previewClass.cbSize = sizeof previewClass;
    previewClass.lpfnWndProc = previewProcedure;
    previewClass.hInstance = instance;
    previewClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    previewClass.lpszClassName = PreviewClassName;
    RegisterClassExW(&previewClass);
}

void showPreviewImage(HWND picture, const render::Rgb32Image* image)
{
    SetWindowLongPtrW(picture, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(image));
    InvalidateRect(picture, nullptr, FALSE);
}

} // namespace rutmire::window::win32
