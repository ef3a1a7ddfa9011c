// The window holds its texts as UTF-8; the Windows API takes UTF-16. These
// convert at the API, and turn the carriage returns that separate the
// window's paragraphs into the line breaks Windows' controls and boxes draw.
#pragma once

#include <string>
#include <string_view>

namespace rutmire::window::win32 {

std::wstring wideFromUtf8(std::string_view utf8);
std::string utf8FromWide(std::wstring_view wide);

// "\r", "\n" and "\r\n" each become "\r\n".
std::wstring wideWithLineBreaks(std::string_view utf8);

} // namespace rutmire::window::win32
