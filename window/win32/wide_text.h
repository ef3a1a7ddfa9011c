// The window holds its texts as UTF-8; the Windows API takes UTF-16. The
// conversions are the platform's; here the carriage returns that separate
// the window's paragraphs also become the line breaks Windows' controls and
// boxes draw.
#pragma once

#include <string>
#include <string_view>

#include "platform/wide_text.h"

namespace rutmire::window::win32 {

using platform::utf8FromWide;
using platform::wideFromUtf8;

// "\r", "\n" and "\r\n" each become "\r\n".
std::wstring wideWithLineBreaks(std::string_view utf8);

} // namespace rutmire::window::win32
