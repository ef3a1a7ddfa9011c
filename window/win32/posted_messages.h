// What TfrmMain posts to its own window: its event routing and the preview
// runner's thread post them, its window procedure handles them.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace rutmire::window::win32 {

// Messages the window posts itself, to act once the message that led to
// them has been handled (a focus move must not happen inside another).
inline constexpr UINT RefreshMessage = WM_APP + 1;
inline constexpr UINT InputExitMessage = WM_APP + 2;
// A preview was made on the preview runner's thread.
inline constexpr UINT PreviewMessage = WM_APP + 3;

} // namespace rutmire::window::win32
