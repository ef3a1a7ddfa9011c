// Whole numbers in decimal digits alone: the command line's numeric options
// and the window's seed field read them with this one parser, so a text one
// takes the other takes too.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/decimal.h"

namespace rutmire::platform {
namespace {

TEST(Decimal, DigitsAloneOfAnyLengthUpToTwoToTheSixtyFourMinusOne)
{
    struct Case {
        std::string text;
        std::optional<uint64_t> value;
    };
    const Case cases[] = {
        {"0", 0},
        {"7", 7},
        {"0777", 777}, // never octal
        {"18446744073709551615", UINT64_MAX},
        {std::string(26, '0') + "18446744073709551615", UINT64_MAX},
        {std::string(200, '0'), 0},
        {"18446744073709551616", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {std::string(26, '0') + "18446744073709551616", std::nullopt},
        {"", std::nullopt},
        {"-1", std::nullopt},
        {"+5", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"5x", std::nullopt},
        {"0x10", std::nullopt},
        {"1e3", std::nullopt},
        {std::string("5\0", 2), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseDecimal(c.text), c.value);
        // Too large is still written in digits: the command line says
        // "outside" for it and "not a decimal number" only for the rest.
        const bool digits = !c.text.empty() && c.text.find_first_not_of("0123456789") == std::string::npos;
        EXPECT_EQ(isDecimalDigits(c.text), digits);
    }
}

} // namespace
} // namespace rutmire::platform
