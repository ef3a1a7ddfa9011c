// Letter case as the game's names and the settings file know it: only the
// ASCII letters A to Z and a to z are one another's other case, whatever the
// locale says, so a name matches the same way on every system.
#pragma once

#include <string>
#include <string_view>

namespace rutmire::platform {

constexpr char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// `text` with its ASCII capitals in lower case; every other byte as it is.
std::string asciiLowered(std::string_view text);

// Whether `a` and `b` are the same but for the case of ASCII letters.
bool sameIgnoringAsciiCase(std::string_view a, std::string_view b);

} // namespace rutmire::platform
