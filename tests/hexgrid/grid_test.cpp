// The hex grid's neighbour rule: slot order, the map edges, and the
// neighbour count over marked hexes.
#include "hexgrid/grid.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace rutmire::hexgrid {
namespace {

TEST(FindNeighboursTest, CornerAndEdgeHexes)
{
    struct Case {
        HexIndex hex;
        NeighbourList expected; // S, SE, NE, N, NW, SW
    } cases[] = {
        {0, {240, 1, -1, -1, -1, -1}},
        {1, {241, 242, 2, -1, 0, 240}},
        {2, {242, 3, -1, -1, -1, 1}},
        {238, {478, 239, -1, -1, -1, 237}},
        {239, {479, -1, -1, -1, 238, 478}},
        {240, {480, 241, 1, 0, -1, -1}},
        {479, {719, -1, -1, 239, 478, 718}},
        {23760, {-1, 23761, 23521, 23520, -1, -1}},
        {23761, {-1, -1, 23762, 23521, 23760, -1}},
        {23998, {-1, 23999, 23759, 23758, 23757, 23997}},
        {23999, {-1, -1, -1, 23759, 23998, -1}},
        // Inner hexes of an even and of an odd column.
        {482, {722, 483, 243, 242, 241, 481}},
        {483, {723, 724, 484, 243, 482, 722}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "hex " << c.hex);
        EXPECT_EQ(FindNeighbours(c.hex), c.expected);
    }
}

// The same rule stated on rows and columns: an even column touches the
// adjacent columns at rows row-1 and row, an odd column at rows row and row+1.
NeighbourList neighboursByRowAndColumn(HexIndex hex)
{
    const int row = hex / MapColumns;
    const int column = hex % MapColumns;
    const int shift = column % 2; // odd columns sit half a hex lower
    const int offsets[6][2] = {
        {+1, 0},         // S
        {shift, +1},     // SE
        {shift - 1, +1}, // NE
        {-1, 0},         // N
        {shift - 1, -1}, // NW
        {shift, -1},     // SW
    };
    NeighbourList list{};
    for (int slot = 0; slot < 6; ++slot) {
        const int r = row + offsets[slot][0];
        const int c = column + offsets[slot][1];
        list[slot] = (r < 0 || r >= MapRows || c < 0 || c >= MapColumns) ? OffMap : r * MapColumns + c;
    }
    return list;
}

TEST(FindNeighboursTest, AgreesWithTheRowAndColumnRuleEverywhere)
{
    for (HexIndex hex = 0; hex < HexCount; ++hex)
        ASSERT_EQ(FindNeighbours(hex), neighboursByRowAndColumn(hex)) << "hex " << hex;
}

TEST(FindNeighboursTest, NeighbourCountCensus)
{
    std::map<int, int> hexesWith;
    for (HexIndex hex = 0; hex < HexCount; ++hex) {
        int existing = 0;
        for (const HexIndex n : FindNeighbours(hex))
            existing += n != OffMap;
        ++hexesWith[existing];
    }
    const std::map<int, int> expected{{6, 23324}, {5, 238}, {4, 196}, {3, 240}, {2, 2}};
    EXPECT_EQ(hexesWith, expected);
}

TEST(FindNeighboursTest, EveryNeighbourRelationRunsBothWays)
{
    for (HexIndex a = 0; a < HexCount; ++a) {
        const NeighbourList list = FindNeighbours(a);
        for (int slot = 0; slot < NeighbourSlots; ++slot) {
            const HexIndex b = list[slot];
            if (b == OffMap)
                continue;
            ASSERT_GE(b, 0);
            ASSERT_LT(b, HexCount);
            ASSERT_EQ(FindNeighbours(b)[(slot + 3) % 6], a) << "hex " << a << " slot " << slot;
        }
    }
}

TEST(FindNeighboursTest, IsAConstantExpression)
{
    static_assert(FindNeighbours(0)[S] == 240);
    static_assert(FindNeighbours(23999)[NW] == 23998);
}

// The slots of one hex drawn on the north-west corner of the map: rows down,
// columns across, odd columns half a hex lower. '*' is the hex, digits the
// slots, '.' other hexes.
std::string pictureOfNeighbours(HexIndex hex, int rows, int columns)
{
    std::string picture;
    const NeighbourList list = FindNeighbours(hex);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const HexIndex h = r * MapColumns + c;
            char mark = '.';
            if (h == hex)
                mark = '*';
            for (int slot = 0; slot < 6; ++slot)
                if (list[slot] == h)
                    mark = static_cast<char>('0' + slot);
            picture += mark;
        }
        picture += '\n';
    }
    return picture;
}

TEST(FindNeighboursTest, PicturesOfAnEvenAndAnOddColumn)
{
    // Hex (row 1, column 2): even column, the side neighbours reach north.
    EXPECT_EQ(pictureOfNeighbours(242, 4, 6), ".432..\n"
                                              ".5*1..\n"
                                              "..0...\n"
                                              "......\n");
    // Hex (row 1, column 3): odd column, the side neighbours reach south.
    EXPECT_EQ(pictureOfNeighbours(243, 4, 6), "...3..\n"
                                              "..4*2.\n"
                                              "..501.\n"
                                              "......\n");
}

TEST(CountMarkedNeighboursTest, AllZeroAndAllOneMasks)
{
    const std::vector<uint8_t> none(HexCount, 0);
    const std::vector<uint8_t> all(HexCount, 1);
    for (HexIndex hex = 0; hex < HexCount; ++hex) {
        int existing = 0;
        for (const HexIndex n : FindNeighbours(hex))
            existing += n != OffMap;
        ASSERT_EQ(CountMarkedNeighbours(none.data(), hex), 0) << "hex " << hex;
        ASSERT_EQ(CountMarkedNeighbours(all.data(), hex), existing) << "hex " << hex;
        const int row = hex / MapColumns;
        const int column = hex % MapColumns;
        const bool edge = row == 0 || row == MapRows - 1 || column == 0 || column == MapColumns - 1;
        if (edge) {
            ASSERT_LT(CountMarkedNeighbours(all.data(), hex), 6) << "hex " << hex;
        }
    }
}

TEST(CountMarkedNeighboursTest, AnyNonZeroByteCountsAndTheHexItselfDoesNot)
{
    std::vector<uint8_t> mask(HexCount, 0);
    const HexIndex hex = 483;
    mask[hex] = 1;
    EXPECT_EQ(CountMarkedNeighbours(mask.data(), hex), 0);
    const uint8_t values[] = {1, 2, 0x80, 0xFF, 7, 1};
    const NeighbourList list = FindNeighbours(hex);
    for (int slot = 0; slot < 6; ++slot) {
        mask[list[slot]] = values[slot];
        EXPECT_EQ(CountMarkedNeighbours(mask.data(), hex), slot + 1);
    }
    // Hexes that are near but not adjacent do not count.
    mask[hex + 2] = 1;
    mask[hex - 480] = 1;
    mask[hex + 480] = 1;
    EXPECT_EQ(CountMarkedNeighbours(mask.data(), hex), 6);
}

TEST(CountMarkedNeighboursTest, EdgeHexesNeverWrapToTheOtherSide)
{
    // A mask marking everything but the neighbours proper of the corner hexes
    // would be counted if an off-map slot wrapped around to a real hex.
    std::vector<uint8_t> mask(HexCount, 1);
    for (const HexIndex corner : {0, 239, 23760, 23999}) {
        for (const HexIndex n : FindNeighbours(corner))
            if (n != OffMap)
                mask[n] = 0;
    }
    for (const HexIndex corner : {0, 239, 23760, 23999}) {
        SCOPED_TRACE(testing::Message() << "hex " << corner);
        EXPECT_EQ(CountMarkedNeighbours(mask.data(), corner), 0);
    }
}

} // namespace
} // namespace rutmire::hexgrid
