/*
 * Writes JSON on one line with invalid UTF-8 replaced, and finds such text by a strict dump that
 * throws.
 */
#include "json_text.h"

namespace rutmire::cli {

std::string jsonText(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::string jsonMembers(const Json& object)
{
    const std::string text = jsonText(object);
    // Needs an object: {"a":1} gives "a":1, and {} gives an empty string.
    return text.substr(1, text.size() - 2);
}

bool isUtf8(std::string_view text)
{
    try {
        (void)Json(std::string(text)).dump();
        return true;
    } catch (const Json::type_error&) {
        return false;
    }
}

std::string notUtf8Note(std::string_view what)
{
    return "the " + std::string(what) + " name is not valid UTF-8: its invalid bytes show as U+FFFD here";
}

} // namespace rutmire::cli
