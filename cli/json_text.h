// The --json output's text: keys in the order they are set, and names that
// are not UTF-8 kept valid.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace rutmire::cli {

// JSON objects keep their keys in the order they are set, the order the
// tests and scripts of designers read them in.
using Json = nlohmann::ordered_json;

// `value` as JSON text on one line. Bytes that are not UTF-8 (a name from a
// file system that allows any bytes) become U+FFFD, so the text stays valid.
std::string jsonText(const Json& value);
// The members of `object` as JSON text without its braces, for output
// written piece by piece.
std::string jsonMembers(const Json& object);
// Whether `text` is valid UTF-8, as jsonText shows it unchanged.
bool isUtf8(std::string_view text);
// The note a JSON output carries for a name that is not UTF-8: `what`
// names the field ("input", "file").
std::string notUtf8Note(std::string_view what);

} // namespace rutmire::cli
