// The climate table: each climate's name, pages and hex code, and the
// look-ups by name and by page that the tasks, the pictures and the map
// generator make.
#include "mapfile/climate.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace rutmire::mapfile {
namespace {

// Rows are matched by position as well as by value, so the table must list the climates in the
// order of AllClimates. Putting a new climate in the middle of that order means inserting its row
// at the same place here.
TEST(ClimateTable, EachClimateHasItsNamePagesAndHexCode)
{
    struct Case {
        Climate climate;
        const char* name;
        int groundPage;
        int raisedPage;
        int treePage;
        int hexCode;
    };
    // climate          name      ground raised trees hex code
    const Case cases[] = {
        {Climate::Summer, "summer", 0, 1, 9, 4},     {Climate::Winter, "winter", 10, 11, 30, 21},
        {Climate::Desert, "desert", 20, 21, 31, 39}, {Climate::Jungle, "jungle", 70, 71, 31, 119},
        {Climate::Rough, "rough", 76, 77, 9, 123},
    };
    // This has to abort the test and not merely record a failure, because the loop below indexes
    // AllClimates with the row number. A climate added without a row is also caught here.
    ASSERT_EQ(std::size(cases), static_cast<size_t>(ClimateCount));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AllClimates[i], c.climate) << "the climates stand in the order ties are decided";
        const ClimateFacts& facts = climateFacts(c.climate);
        EXPECT_EQ(facts.climate, c.climate);
        EXPECT_EQ(std::string(climateName(c.climate)), c.name);
        EXPECT_EQ(facts.groundPage, c.groundPage);
        EXPECT_EQ(facts.raisedPage, c.raisedPage);
        EXPECT_EQ(facts.treePage, c.treePage);
        EXPECT_EQ(facts.hexCode, c.hexCode);
    }
}

TEST(ClimateTable, NamesAreMatchedExactly)
{
    // Each name must lead back to the climate it came from, which also shows that no two climates
    // share a name.
    for (const Climate climate : AllClimates)
        EXPECT_EQ(climateFromName(climateName(climate)), climate) << climateName(climate);
    // The near misses cover the empty name, changed case, a blank before or after, one letter too
    // few and one too many. A look-up that trimmed, folded case or compared prefixes would accept
    // at least one of them.
    for (const char* name : {"", "Summer", "WINTER", " desert", "jungle ", "roug", "roughs", "theatre"})
        EXPECT_EQ(climateFromName(name), std::nullopt) << '"' << name << '"';
}

TEST(ClimateTable, OnlyTheGroundAndRaisedPagesOfAClimateAreItsOwn)
{
    int owned = 0;
    for (int page = 0; page < 256; ++page) {
        SCOPED_TRACE(page);
        // The expected owner is worked out from the facts table by brute force and then compared
        // with climateOfPage. Tree pages are left out of the condition: page 9 serves the trees of
        // both summer and rough, so it could not name a single climate.
        std::optional<Climate> owner;
        for (const Climate climate : AllClimates)
            if (climateFacts(climate).groundPage == page || climateFacts(climate).raisedPage == page)
                owner = climate;
        EXPECT_EQ(climateOfPage(static_cast<uint8_t>(page)), owner);
        owned += owner.has_value();
    }
    // A page is counted once however many climates claim it. Five climates with two pages each
    // give 10, and a page shared between two of them would bring the sum down to 9.
    EXPECT_EQ(owned, 2 * ClimateCount) << "no page belongs to two climates";
    // Rough, swamp, tree and village pages belong to no climate.
    for (const int page : {2, 3, 5, 9, 12, 16, 18, 28, 30, 31, 48, 57, 72, 73})
        EXPECT_EQ(climateOfPage(static_cast<uint8_t>(page)), std::nullopt) << page;
}

} // namespace
} // namespace rutmire::mapfile
