// Windows' own API takes UTF-16 text; the program holds UTF-8 (and titles in
// an 8-bit code page). These convert between them at the API's edge. They
// exist only in Windows builds.
#pragma once

#if defined(_WIN32)

#include <string>
#include <string_view>

namespace rutmire::platform {

// `bytes` in the code page `codePage` (CP_UTF8 for UTF-8) as UTF-16.
std::wstring wideFromCodePage(std::string_view bytes, unsigned codePage);

std::wstring wideFromUtf8(std::string_view utf8);
std::string utf8FromWide(std::wstring_view wide);

} // namespace rutmire::platform

#endif
