// Whole numbers written in decimal digits alone, as the command line's
// numeric options and the window's seed field take them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace rutmire::platform {

// Whether `text` is one or more of the digits 0 to 9 and nothing else (no
// sign, no blanks, no "0x").
bool isDecimalDigits(std::string_view text);

// The value of `text` written in decimal digits alone, of any length (leading
// zeros count for nothing), from 0 to 2^64 - 1; nullopt for anything else.
std::optional<uint64_t> parseDecimal(std::string_view text);

} // namespace rutmire::platform
