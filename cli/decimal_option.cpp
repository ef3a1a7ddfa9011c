#include "decimal_option.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>

namespace rutmire::cli {

CLI::Validator decimalIn(uint64_t lowest, uint64_t highest)
{
    const std::string range = std::to_string(lowest) + ".." + std::to_string(highest);
    return CLI::Validator(
        [lowest, highest, range](std::string& text) -> std::string {
            const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
            // "-1" is decimal too, only below every range here.
            const std::string_view digits = std::string_view(text).substr(text.starts_with('-') ? 1 : 0);
            if (digits.empty() || !std::all_of(digits.begin(), digits.end(), isDigit))
                return "'" + text + "' is not a decimal number (" + range + ")";
            uint64_t value = 0;
            const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
            if (text.starts_with('-') || error != std::errc{} || value < lowest || value > highest)
                return text + " is outside " + range;
            text = std::to_string(value);
            return std::string();
        },
        range, "DECIMAL");
}

} // namespace rutmire::cli
