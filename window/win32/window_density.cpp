/*
 * Measures a window's density and the frame around a client area, preferring user32's per-density
 * functions and falling back to the system-wide calls where the lookup or the call itself fails.
 */
#include "window_density.h"

#include "window/win32/dpi_scale.h"

namespace rutmire::window::win32 {

namespace {

// The density functions of Windows 10, looked up where they exist.
using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
using AdjustWindowRectExForDpiFunction = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);

template <class Function>
Function user32Function(const char* name)
{
    // GetModuleHandleW adds no reference to the library, so there is nothing to free here.
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return user32 ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user32, name))) : nullptr;
}

} // namespace

int windowDensity(HWND window)
{
    static const auto getDpiForWindow = user32Function<GetDpiForWindowFunction>("GetDpiForWindow");
    if (getDpiForWindow && window)
        if (const UINT dpi = getDpiForWindow(window); dpi != 0)
            return static_cast<int>(dpi);
    const HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : DesignDpi;
    if (screen)
        ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : DesignDpi;
}

RECT outerRect(int clientWidth, int clientHeight, int dpi, DWORD style, DWORD exStyle)
{
    static const auto adjustForDpi = user32Function<AdjustWindowRectExForDpiFunction>("AdjustWindowRectExForDpi");
    // The origin is the client area's corner, so a frame makes left and top negative; the window's
    // size is right minus left by bottom minus top.
    RECT rect{0, 0, clientWidth, clientHeight};
    if (!adjustForDpi || !adjustForDpi(&rect, style, FALSE, exStyle, static_cast<UINT>(dpi)))
        AdjustWindowRectEx(&rect, style, FALSE, exStyle);
    return rect;
}

} // namespace rutmire::window::win32
