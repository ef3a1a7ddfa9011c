/*
 * Converts text between UTF-8 and a single-byte Windows code page by way of UTF-16, and picks the
 * page used for titles. Both conversions ask the system about the page first and give nullopt when
 * it is not a known single-byte one. Away from Windows the choice is fixed and both give nullopt.
 */
#include "code_page.h"

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "wide_text.h"
#endif

namespace rutmire::platform {

#if defined(_WIN32)

namespace {

// GetCPInfo fails for a page the system does not know, so an unknown page is refused like a
// multi-byte one.
bool singleByte(unsigned codePage)
{
    CPINFO info{};
    return GetCPInfo(codePage, &info) && info.MaxCharSize == 1;
}

} // namespace

unsigned titleCodePage()
{
    const unsigned ansi = GetACP();
    return singleByte(ansi) ? ansi : Windows1252;
}

std::optional<std::string> utf8ToSystemCodePage(std::string_view utf8, unsigned codePage)
{
    if (!singleByte(codePage))
        return std::nullopt;
    // Malformed UTF-8 becomes U+FFFD here, which no 8-bit code page holds.
    const std::wstring wide = wideFromUtf8(utf8);
    // WideCharToMultiByte treats a length of zero as an error, so empty text is answered here.
    if (wide.empty())
        return std::string();
    // No best fit: a letter the code page lacks is '?', not a look-alike.
    const char unknown = '?';
    BOOL usedUnknown = FALSE;
    // Measures only; the second call fills exactly this many bytes.
    const int size = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, &unknown, &usedUnknown);
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()), bytes.data(), size,
                        &unknown, &usedUnknown);
    return bytes;
}

std::optional<std::string> systemCodePageToUtf8(std::string_view bytes, unsigned codePage)
{
    if (!singleByte(codePage))
        return std::nullopt;
    return utf8FromWide(wideFromCodePage(bytes, codePage));
}

#else

unsigned titleCodePage() { return Windows1252; }

std::optional<std::string> utf8ToSystemCodePage(std::string_view, unsigned) { return std::nullopt; }

std::optional<std::string> systemCodePageToUtf8(std::string_view, unsigned) { return std::nullopt; }

#endif

} // namespace rutmire::platform
