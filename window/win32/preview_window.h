// The window class of the preview's picture: a child window that paints the
// map it is given at its top left corner, at its own size while it fits (it
// is drawn for the window's density) and shrunk to fit otherwise, and the
// rest in the window's colour.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "render/picture_plan.h"

namespace rutmire::window::win32 {

// The class's name; registered once per module by registerPreviewClass.
inline constexpr const wchar_t* PreviewClassName = L"TfrmMainPicture";
void registerPreviewClass(HINSTANCE instance);

// The map the picture paints from now on, or none (null); it must stay
// until another is given or the picture is gone. The picture is painted again.
void showPreviewImage(HWND picture, const render::Rgb32Image* image);

} // namespace rutmire::window::win32
