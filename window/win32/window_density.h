// How dense the screen under a window is, and how large a window must be to
// hold a client area at that density. Windows 10 gives each screen its own
// density; older systems have one for every screen, the system's.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace rutmire::window::win32 {

// The density, in pixels per inch, of the screen the window stands on; the
// system's where Windows cannot say (and for a null window).
int windowDensity(HWND window);

// The window rectangle around a client area of that size, for a window of
// these styles on a screen of that density.
RECT outerRect(int clientWidth, int clientHeight, int dpi, DWORD style, DWORD exStyle);

} // namespace rutmire::window::win32
