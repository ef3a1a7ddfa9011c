/*
 * Folds and compares text byte by byte through asciiLower, leaving its inputs untouched.
 */
#include "ascii_case.h"

#include <algorithm>

namespace rutmire::platform {

std::string asciiLowered(std::string_view text)
{
    std::string low(text);
    std::transform(low.begin(), low.end(), low.begin(), asciiLower);
    return low;
}

bool sameIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    // Both ends are given, so texts of unequal length never match.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

} // namespace rutmire::platform
