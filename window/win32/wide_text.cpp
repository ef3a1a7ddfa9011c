/*
 * Converts the whole text to UTF-16 first and then rewrites its line breaks in one pass, so
 * "a\r\nb" keeps one break while "a\n\rb" gets two.
 */
#include "wide_text.h"

namespace rutmire::window::win32 {

std::wstring wideWithLineBreaks(std::string_view utf8)
{
    const std::wstring wide = wideFromUtf8(utf8);
    std::wstring text;
    text.reserve(wide.size() + wide.size() / 8);
    for (size_t i = 0; i < wide.size(); ++i) {
        if (wide[i] == L'\r' || wide[i] == L'\n') {
            text += L"\r\n";
            if (wide[i] == L'\r' && i + 1 < wide.size() && wide[i + 1] == L'\n')
                ++i;
        } else {
            text += wide[i];
        }
    }
    return text;
}

} // namespace rutmire::window::win32
