/*
 * Checks an option's text first for its form and then for its value, so each mistake gets its own
 * message, and rewrites accepted text in place.
 */
#include "decimal_option.h"

#include <optional>
#include <string>
#include <string_view>

#include "platform/decimal.h"

namespace rutmire::cli {

CLI::Validator decimalIn(uint64_t lowest, uint64_t highest)
{
    const std::string range = std::to_string(lowest) + ".." + std::to_string(highest);
    return CLI::Validator(
        [lowest, highest, range](std::string& text) -> std::string {
            // "-1" is decimal too, only below every range here.
            const std::string_view digits = std::string_view(text).substr(text.starts_with('-') ? 1 : 0);
            if (!platform::isDecimalDigits(digits))
                return "'" + text + "' is not a decimal number (" + range + ")";
            const std::optional<uint64_t> value = platform::parseDecimal(digits);
            // The sign was skipped for the digit check, so it is refused here: even "-0" fails
            // where the range starts at 0.
            if (text.starts_with('-') || !value || *value < lowest || *value > highest)
                return text + " is outside " + range;
            text = std::to_string(*value);
            return std::string();
        },
        range, "DECIMAL");
}

} // namespace rutmire::cli
