// Letter case as names are matched: the task names, the settings file's
// sections and keys, the option items and names on a folder that ignores
// case all fold only A to Z, so a byte outside ASCII is never another's
// other case, whatever the locale.
#include <gtest/gtest.h>

#include <string>

#include "platform/ascii_case.h"

namespace rutmire::platform {
namespace {

TEST(AsciiCase, OnlyTheAsciiLettersFold)
{
    struct Case {
        std::string a, b;
        bool same;
    };
    const Case cases[] = {
        {"Daubster", "daubster", true},
        {"DAUBSTER", "dAuBsTeR", true},
        {"Last Task", "last task", true},
        {"", "", true},
        {"Map.dat", "map.dat", true},
        {"a", "b", false},
        {"daubster", "daubsters", false},
        {"daubster", "daubste", false},
        {"@", "`", false},                 // 0x40 and 0x60 lie beside the letters
        {"[", "{", false},                 // as do 0x5B and 0x7B
        {"\xC9", "\xE9", false},           // É and é in Latin-1: not ASCII letters
        {"K\xC3\x89", "k\xC3\xA9", false}, // nor in UTF-8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a + " / " + c.b);
        EXPECT_EQ(sameIgnoringAsciiCase(c.a, c.b), c.same);
        EXPECT_EQ(sameIgnoringAsciiCase(c.b, c.a), c.same);
        EXPECT_EQ(asciiLowered(c.a) == asciiLowered(c.b), c.same);
    }
    EXPECT_EQ(asciiLowered("AZaz@[`{\xC9 09"), "azaz@[`{\xC9 09");
}

} // namespace
} // namespace rutmire::platform
