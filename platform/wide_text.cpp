/*
 * Converts text through the Windows API in two passes: the first call measures the result, the
 * second fills a string of exactly that size.
 */
#include "wide_text.h"

#if defined(_WIN32)

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace rutmire::platform {

std::wstring wideFromCodePage(std::string_view bytes, unsigned codePage)
{
    // The API treats a length of zero as an error, so empty text is answered here.
    if (bytes.empty())
        return {};
    const int size = MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), size);
    return wide;
}

std::wstring wideFromUtf8(std::string_view utf8) { return wideFromCodePage(utf8, CP_UTF8); }

std::string utf8FromWide(std::wstring_view wide)
{
    if (wide.empty())
        return {};
    // With an explicit length the count includes no terminator, and the view need not end in one.
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size, nullptr, nullptr);
    return utf8;
}

} // namespace rutmire::platform

#endif
