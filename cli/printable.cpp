/*
 * Walks the text byte by byte, escaping control characters and copying the rest. Other valid UTF-8
 * sequences pass through whole, since their bytes match none of the tests.
 */
#include "printable.h"

#include <cstdio>

namespace rutmire::cli {

std::string printable(std::string_view text)
{
    std::string shown;
    shown.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Where char is signed, a byte from 0x80 up would be negative and pass for a control below
        // 0x20.
        const auto c = static_cast<unsigned char>(text[i]);
        char escaped[8];
        if (c == '\n') {
            shown += "\\n";
        } else if (c == '\r') {
            shown += "\\r";
        } else if (c == '\t') {
            shown += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            shown += escaped;
        } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            // U+0080..U+009F in UTF-8: C1 controls, which some terminals
            // obey as they do the escape (U+009B starts a command).
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(text[++i]));
            shown += escaped;
        } else {
            shown += static_cast<char>(c);
        }
    }
    return shown;
}

} // namespace rutmire::cli
