/*
 * Checks the characters first, then leaves the value to std::from_chars.
 */
#include "decimal.h"

#include <algorithm>
#include <charconv>
#include <system_error>

namespace rutmire::platform {

bool isDecimalDigits(std::string_view text)
{
    // all_of holds for empty text, hence the separate test.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<uint64_t> parseDecimal(std::string_view text)
{
    if (!isDecimalDigits(text))
        return std::nullopt;
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Digits alone can still overflow: 18446744073709551616 is one too many.
    if (error != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace rutmire::platform
