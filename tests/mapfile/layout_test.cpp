// Image codes, the per-hex records of the section layouts and the page sets.
#include "mapfile/attribute_record.h"
#include "mapfile/hex_code.h"
#include "mapfile/image_code.h"
#include "mapfile/image_list.h"
#include "mapfile/page_sets.h"
#include "mapfile/scenario.h"
#include "mapfile/section_types.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <set>
#include <vector>

namespace rutmire::mapfile {
namespace {

// ---------------------------------------------------------------------------
// Image codes

TEST(ImageCodeTest, PageAndIndexOfStoredBytes)
{
    // A code is the low byte plus 256 times the high byte; the page is the code divided by 250,
    // kept to one byte, and the index is the remainder. So 0x33, 0x48 is 18483 = 73 * 250 + 233,
    // and 65535 gives quotient 262, which wraps to page 6, with index 35.
    struct Case {
        uint8_t low, high;
        int page, index;
    } cases[] = {
        {0, 0, 0, 0},           {249, 0, 0, 249}, {250, 0, 1, 0}, {255, 0, 1, 5}, // code 255
        {0xC4, 0x09, 10, 0},                                                      // code 2500
        {0x33, 0x48, 73, 233},                                                    // code 18483
        {0xFF, 0xF9, 255, 249}, // code 63999, the last image of page 255
        {0x00, 0xFA, 0, 0},     // code 64000: the page byte wraps to 0
        {0xFA, 0xFA, 1, 0},     // code 64250
        {0xFF, 0xFF, 6, 35},    // code 65535
    };
    for (const Case& c : cases) {
        // The bytes are cast to int because a stream prints a uint8_t as a character.
        SCOPED_TRACE(testing::Message() << "bytes " << int(c.low) << ", " << int(c.high));
        const ImageCode code{c.low, c.high};
        EXPECT_EQ(ImagePage(code), c.page);
        EXPECT_EQ(ImageIndex(code), c.index);
    }
}

// Runs through the whole 16-bit range, so a shortcut in the page or index arithmetic cannot hide
// between the sampled codes of the table above. The assertions are fatal so that a wrong formula
// reports its first bad code and not thousands of them.
TEST(ImageCodeTest, PageAndIndexAgreeWithDivisionForEveryCode)
{
    for (int value = 0; value <= 0xFFFF; ++value) {
        // Splits the value low byte first, the order in which the two bytes are stored.
        const ImageCode code{static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>(value >> 8)};
        ASSERT_EQ(code.value(), value);
        // The % 256 stands for the one-byte page. It matters from code 64000 on, where the
        // quotient reaches 256; the index on the next line does not wrap.
        ASSERT_EQ(ImagePage(code), (value / 250) % 256) << "code " << value;
        ASSERT_EQ(ImageIndex(code), value % 250) << "code " << value;
    }
}

// The reverse direction: 250 * page + index, stored low byte first. Page 9 index 35 is 2285 =
// 0x08ED, hence the bytes 0xED, 0x08.
TEST(ImageCodeTest, MakeImageCodeBuildsTheStoredBytes)
{
    struct Case {
        int page, index;
        uint8_t low, high;
    } cases[] = {
        {0, 0, 0x00, 0x00},  {9, 35, 0xED, 0x08},   {31, 0, 0x46, 0x1E},    {1, 31, 0x19, 0x01},
        {10, 0, 0xC4, 0x09}, {73, 233, 0x33, 0x48}, {255, 249, 0xFF, 0xF9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "page " << c.page << " index " << c.index);
        // The braces need the extra parentheses; without them the macro would take the comma
        // between the two bytes as an argument separator.
        EXPECT_EQ(makeImageCode(c.page, c.index), (ImageCode{c.low, c.high}));
    }
}

// The highest pair, page 255 index 249, gives 63999, just below the first code whose page wraps.
// Page and index therefore come back unchanged for each pair here, while codes from 64000 up
// cannot be produced by in-range arguments.
TEST(ImageCodeTest, MakeImageCodeRoundTripsEveryPageAndIndex)
{
    for (int page = 0; page <= 255; ++page) {
        for (int index = 0; index < 250; ++index) {
            const ImageCode code = makeImageCode(page, index);
            ASSERT_EQ(code.value(), 250 * page + index) << "page " << page << " index " << index;
            ASSERT_EQ(ImagePage(code), page);
            ASSERT_EQ(ImageIndex(code), index);
        }
    }
}

// One byte of 255 is enough, wherever it stands. This takes some codes away from the page
// arithmetic: bytes 255, 0 still divide into page 1 index 5, yet count as no image. Code that
// looks up an image has to ask isNoImage as well as the page.
TEST(ImageCodeTest, EitherByte255MeansNoImage)
{
    struct Case {
        uint8_t low, high;
        bool noImage;
    } cases[] = {
        {255, 255, true}, {255, 0, true},  {255, 1, true},    {0, 255, true},  {0x10, 255, true},
        {0, 0, false},    {254, 0, false}, {254, 254, false}, {0, 254, false}, {0xED, 0x08, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "bytes " << int(c.low) << ", " << int(c.high));
        EXPECT_EQ(isNoImage(ImageCode{c.low, c.high}), c.noImage);
    }
    EXPECT_EQ(NoImage, (ImageCode{255, 255}));
}

// The layer is a view: it writes through the pointer it was given, so each setter can be checked
// in the payload itself. Hex h owns bytes 2 * h and 2 * h + 1.
TEST(ImageCodeTest, ImageLayerReadsAndWritesTwoBytesPerHex)
{
    // Four spare zero bytes follow the layout, so that a write past the last hex shows up as a
    // changed byte instead of running off the vector.
    std::vector<uint8_t> payload(ImageLayerBytes + 4, 0);
    ImageLayer layer(payload.data());
    layer.setCode(0, makeImageCode(9, 35));
    layer.setCode(23999, makeImageCode(31, 0));
    layer.setNoImage(100);
    EXPECT_EQ(payload[0], 0xED);
    EXPECT_EQ(payload[1], 0x08);
    // The last hex, 23999, starts at 2 * 23999 = 47998.
    EXPECT_EQ(payload[47998], 0x46);
    EXPECT_EQ(payload[47999], 0x1E);
    EXPECT_EQ(payload[200], 255);
    EXPECT_EQ(payload[201], 255);
    EXPECT_EQ(payload[48000], 0); // beyond the layout
    EXPECT_EQ(layer.page(0), 9);
    EXPECT_EQ(layer.index(0), 35);
    EXPECT_TRUE(layer.hasImage(0));
    EXPECT_FALSE(layer.hasImage(100));
    // Only the high byte is changed and the low byte of hex 1 stays 0, so hasImage has to look at
    // both bytes and not compare with NoImage alone.
    payload[3] = 255; // hex 1: code 0xFF00
    EXPECT_FALSE(layer.hasImage(1));
}

// ---------------------------------------------------------------------------
// Attribute records

TEST(AttributeRecordTest, SignedFieldsAreLittleEndian)
{
    // Two's complement, low byte first: 0xE2, 0xFF is 0xFFE2 = 65506, and 65506 - 65536 = -30. The
    // rows 0x8000 and 0x7FFF are the two ends of the range.
    struct Case {
        uint8_t low, high;
        int16_t value;
    } cases[] = {
        {0x08, 0x00, 8}, {0x00, 0x80, -32768}, {0xFF, 0x7F, 32767}, {0xE2, 0xFF, -30}, {0x00, 0x00, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "bytes " << int(c.low) << ", " << int(c.high));
        std::array<uint8_t, 20> bytes{};
        // The same pair goes into both signed fields, elevation at bytes 4 and 5 and cover height
        // at bytes 6 and 7, so one row checks both getters.
        bytes[4] = c.low;
        bytes[5] = c.high;
        bytes[6] = c.low;
        bytes[7] = c.high;
        const AttributeRecord record(bytes.data());
        EXPECT_EQ(record.elevation(), c.value);
        EXPECT_EQ(record.coverHeight(), c.value);
    }
}

TEST(AttributeRecordTest, SettersWriteOnlyTheirOwnBytes)
{
    std::array<uint8_t, 20> bytes;
    // 0x5A differs from each value written below, so an untouched byte can be told from a written
    // one.
    bytes.fill(0x5A);
    AttributeRecord record(bytes.data());
    record.setElevation(-30);
    EXPECT_EQ(bytes[4], 0xE2);
    EXPECT_EQ(bytes[5], 0xFF);
    record.setCoverHeightLowByte(8); // byte 7 is kept
    EXPECT_EQ(bytes[6], 8);
    EXPECT_EQ(bytes[7], 0x5A);
    record.setTreeDensity(100);
    record.setSmokeLevel(37);
    EXPECT_EQ(record.treeDensity(), 100);
    EXPECT_EQ(record.smokeLevel(), 37);
    EXPECT_EQ(bytes[8], 100);
    EXPECT_EQ(bytes[9], 37);
    // The bytes no setter above may touch. Byte 7 is missing from the list because it was checked
    // right after setCoverHeightLowByte.
    for (int i : {0, 1, 2, 3, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19})
        EXPECT_EQ(bytes[i], 0x5A) << "byte " << i;
}

// One row per setter or clearer. The change is a std::function so that a pointer to a member
// function fits in directly and is called with the record as its argument. The bits may be more
// than one: setBocageAndWall sets 0x05 in a single call.
struct BitCase {
    const char* name;
    std::function<void(AttributeRecord&)> change;
    int byte;
    uint8_t bits;
    bool sets; // sets the bits (else clears them)
};

TEST(AttributeRecordTest, EachBitChangeLeavesEveryOtherBitAlone)
{
    const BitCase cases[] = {
        {"setTrees", &AttributeRecord::setTrees, 0, 0x04, true},
        {"clearTrees", &AttributeRecord::clearTrees, 0, 0x04, false},
        {"clearSecondaryRoad", &AttributeRecord::clearSecondaryRoad, 0, 0x40, false},
        {"setMud", &AttributeRecord::setMud, 1, 0x04, true},
        {"clearMud", &AttributeRecord::clearMud, 1, 0x04, false},
        {"setRough", &AttributeRecord::setRough, 1, 0x10, true},
        {"setImpassable", &AttributeRecord::setImpassable, 2, 0x04, true},
        {"setTrail", &AttributeRecord::setTrail, 3, 0x02, true},
        {"setBocageAndWall", &AttributeRecord::setBocageAndWall, 3, 0x05, true},
    };
    for (const BitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // From a record with every bit set and from one with none, and from a
        // mixed one, only the named bits may move.
        for (const uint8_t fill : {uint8_t{0x00}, uint8_t{0xFF}, uint8_t{0xA5}, uint8_t{0x5A}}) {
            std::array<uint8_t, 20> bytes;
            bytes.fill(fill);
            AttributeRecord record(bytes.data());
            c.change(record);
            for (int i = 0; i < 20; ++i) {
                // Only the named byte may differ from the fill. Setting 0x05 in 0x5A gives 0x5F;
                // clearing 0x04 in 0xA5 gives 0xA1. With fill 0xFF a setter has nothing to change,
                // and with 0x00 a clearer has nothing to change, which shows that neither toggles.
                uint8_t expected = fill;
                if (i == c.byte)
                    expected = c.sets ? (fill | c.bits) : (fill & static_cast<uint8_t>(~c.bits));
                EXPECT_EQ(bytes[i], expected) << "byte " << i << " from fill " << int(fill);
            }
        }
    }
}

// The water bits are spread over three bytes: 0x08 in byte 0, 0x08 in byte 1 and 0x10 in byte 2.
// Any one of them makes hasWaterBits true, so clearing has to reach all three, leaving 0xF7, 0xF7
// and 0xEF of a full record.
TEST(AttributeRecordTest, ClearWaterBitsClearsTheThreeWaterBitsOnly)
{
    std::array<uint8_t, 20> bytes;
    bytes.fill(0xFF);
    AttributeRecord record(bytes.data());
    EXPECT_TRUE(record.hasWaterBits());
    record.clearWaterBits();
    EXPECT_FALSE(record.hasWaterBits());
    EXPECT_EQ(bytes[0], 0xF7);
    EXPECT_EQ(bytes[1], 0xF7);
    EXPECT_EQ(bytes[2], 0xEF);
    for (int i = 3; i < 20; ++i)
        EXPECT_EQ(bytes[i], 0xFF);
}

// Each test method is tried twice: with its bit alone in an empty record, where it must answer
// true, and with that bit missing among set ones, where it must answer false. The second half
// catches a mask that is too wide.
TEST(AttributeRecordTest, TestsReadTheirOwnBitOnly)
{
    using Test = bool (AttributeRecord::*)() const;
    struct Case {
        const char* name;
        Test test;
        int byte;
        uint8_t bit;
    } cases[] = {
        {"hasLiftMark", &AttributeRecord::hasLiftMark, 0, 0x02},
        {"hasTrees", &AttributeRecord::hasTrees, 0, 0x04},
        {"hasSecondaryRoad", &AttributeRecord::hasSecondaryRoad, 0, 0x40},
        {"hasMud", &AttributeRecord::hasMud, 1, 0x04},
        {"hasRough", &AttributeRecord::hasRough, 1, 0x10},
        {"hasImpassable", &AttributeRecord::hasImpassable, 2, 0x04},
        {"hasTrail", &AttributeRecord::hasTrail, 3, 0x02},
        {"hasWaterBits byte 0", &AttributeRecord::hasWaterBits, 0, 0x08},
        {"hasWaterBits byte 1", &AttributeRecord::hasWaterBits, 1, 0x08},
        {"hasWaterBits byte 2", &AttributeRecord::hasWaterBits, 2, 0x10},
        {"hasOccupiedBits road", &AttributeRecord::hasOccupiedBits, 0, 0x40},
        {"hasOccupiedBits 0x80", &AttributeRecord::hasOccupiedBits, 0, 0x80},
        {"hasOccupiedBits byte 2", &AttributeRecord::hasOccupiedBits, 2, 0x01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<uint8_t, 20> bytes{};
        AttributeRecord record(bytes.data());
        // The record was made before this write and still sees it, because it reads through the
        // pointer and keeps no copy of the bytes.
        bytes[c.byte] = c.bit;
        EXPECT_TRUE((record.*c.test)());
        // Every other bit of bytes 0..3 set, this one clear.
        for (int i = 0; i < 4; ++i)
            bytes[i] = 0xFF;
        bytes[c.byte] = static_cast<uint8_t>(~c.bit);
        // These two methods answer true for any bit of a group. Clearing just the row's bit would
        // leave the others set and the answer true, so the whole group is cleared: 0x3F drops 0x40
        // and 0x80 from byte 0, and 0xFE drops 0x01 from byte 2.
        if (c.test == &AttributeRecord::hasWaterBits) {
            bytes[0] &= 0xF7;
            bytes[1] &= 0xF7;
            bytes[2] &= 0xEF;
        } else if (c.test == &AttributeRecord::hasOccupiedBits) {
            bytes[0] &= 0x3F;
            bytes[2] &= 0xFE;
        }
        EXPECT_FALSE((record.*c.test)());
    }
}

// Sets one single bit at a time in an otherwise zero record. A bit in bytes 0 to 3 makes the hex
// not clear; elevation, cover height, tree density, smoke and the bytes after them have no say.
TEST(AttributeRecordTest, ClearHexHasNoBitInTheFirstFourBytes)
{
    for (int byte = 0; byte < 20; ++byte) {
        for (int bit = 0; bit < 8; ++bit) {
            std::array<uint8_t, 20> bytes{};
            bytes[byte] = static_cast<uint8_t>(1 << bit);
            EXPECT_EQ(AttributeRecord(bytes.data()).isClearHex(), byte >= 4) << "byte " << byte << " bit " << bit;
        }
    }
}

TEST(AttributeRecordTest, LayerFindsTheRecordOfEachHex)
{
    std::vector<uint8_t> payload(AttributeLayerBytes, 0);
    AttributeLayer layer(payload.data());
    // The record returned here is a temporary, but its setter writes into the payload, so nothing
    // has to be stored back.
    layer.record(0).setMud();
    layer.record(1).setTrees();
    layer.record(23999).setSmokeLevel(9);
    EXPECT_EQ(payload[1], 0x04);
    EXPECT_EQ(payload[20], 0x04);
    EXPECT_EQ(payload[20 * 23999 + 9], 9);
    // Records are 20 bytes each, so the last one starts at 20 * 23999 = 479980.
    EXPECT_EQ(layer.record(23999).bytes(), payload.data() + 479980);
}

// ---------------------------------------------------------------------------
// Image lists, hex codes, the scenario section

TEST(ImageListTest, EntriesFollowTheCountByte)
{
    std::vector<uint8_t> payload(ImageListLayerBytes, 0);
    // Hex 5 in records of 14 bytes: a count, one byte that is skipped, and six codes of two bytes
    // each.
    uint8_t* record = payload.data() + 14 * 5;
    record[0] = 2;
    record[1] = 0x77; // never read
    record[2] = 0xED;
    record[3] = 0x08;
    record[4] = 0x46;
    record[5] = 0x1E;
    // Entries are numbered from 1 and entry n starts at byte 2 * n, so this is entry 6, the last
    // one in the record.
    record[12] = 0x01;
    record[13] = 0x02;
    const ImageListLayer layer(payload.data());
    EXPECT_EQ(layer.record(5).storedCount(), 2);
    EXPECT_EQ(layer.record(5).usableCount(), 2);
    EXPECT_EQ(layer.record(5).entry(1), makeImageCode(9, 35));
    EXPECT_EQ(layer.record(5).entry(2), makeImageCode(31, 0));
    // Entry 6 can be read although the count is 2: entry does not consult the count. A caller that
    // wants only the listed images has to stop at usableCount.
    EXPECT_EQ(layer.record(5).entry(6), (ImageCode{0x01, 0x02}));
    record[0] = 200; // a damaged count reads no further than its own record
    EXPECT_EQ(layer.record(5).storedCount(), 200);
    // The stored count is passed on as it is, while the usable count is capped at the six entries
    // that fit.
    EXPECT_EQ(layer.record(5).usableCount(), 6);
}

TEST(HexCodeTest, OneBytePerHex)
{
    std::vector<uint8_t> payload(HexCodeLayerBytes, 0);
    HexCodeLayer layer(payload.data());
    layer.setCode(23999, 0xF3);
    layer.setCode(7, 42);
    EXPECT_EQ(payload[23999], 0xF3);
    EXPECT_EQ(payload[7], 42);
    EXPECT_EQ(layer.code(7), 42);
}

TEST(ScenarioTest, WindDirectionsInListOrder)
{
    EXPECT_EQ(WindDirectionOffset, 103);
    const char* names[] = {"W", "NW", "NE", "E", "SE", "SW"};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(WindDirectionNames[static_cast<size_t>(i)], names[i]);
        // Fatal, because the next line dereferences the result.
        ASSERT_TRUE(windDirectionFromName(names[i]).has_value());
        // The numeric value of a direction is its place in the list, so reordering the names would
        // change what a stored number means.
        EXPECT_EQ(static_cast<int>(*windDirectionFromName(names[i])), i);
    }
    // Names match exactly, including case. "N" is not one of the six directions, and an empty name
    // gives no value either.
    EXPECT_FALSE(windDirectionFromName("w").has_value());
    EXPECT_FALSE(windDirectionFromName("N").has_value());
    EXPECT_FALSE(windDirectionFromName("").has_value());
}

TEST(SectionTypesTest, LayoutSizes)
{
    // The per-hex layouts are multiples of 24000 hexes: 48000 is 2 bytes a hex, 480000 is 20,
    // 336000 is 14 and 24000 is 1. Type 37 has a fixed size of 104 bytes. Types 1, 9 and -2 have
    // no layout and give 0.
    struct Case {
        int32_t type;
        int32_t bytes;
    } cases[] = {
        {1, 0},      {2, 48000}, {3, 48000},   {4, 48000},  {5, 48000}, {6, 48000}, {7, 48000},
        {8, 480000}, {9, 0},     {28, 336000}, {29, 24000}, {37, 104},  {-2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "section type " << c.type);
        EXPECT_EQ(layoutBytes(c.type), c.bytes);
        EXPECT_EQ(isImageLayer(c.type), c.type >= 2 && c.type <= 7);
    }
}

// ---------------------------------------------------------------------------
// Page sets

TEST(PageSetTest, MembershipOfEveryPage)
{
    // The sets overlap, so a page can belong to several: page 2 is both ground and rough, page 37
    // both feature and rough water. A chain of tests on them depends on its order.
    struct Case {
        const char* name;
        PageSet set;
        std::set<int> members;
    } cases[] = {
        {"GroundPages", GroundPages, {0, 2, 7, 10, 12, 14, 18, 20, 70, 72, 76}},
        {"RaisedPages", RaisedPages, {1, 3, 8, 11, 13, 15, 19, 21, 47, 71, 73, 77}},
        {"RoughPages", RoughPages, {2, 3, 12, 13, 18, 19, 72, 73}},
        {"FeaturePages", FeaturePages, {6, 34, 36, 37, 42, 43, 44, 45, 46, 54, 55}},
        {"TreePages", TreePages, {9, 30, 31}},
        {"SwampPages", SwampPages, {5, 16, 57}},
        {"RoughWaterPages", RoughWaterPages, {37, 55}},
        {"empty set", PageSet{}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Goes over each value a page byte can take, so a page too many in a set fails just as a
        // missing one does.
        for (int page = 0; page <= 255; ++page)
            EXPECT_EQ(isMember(page, c.set), c.members.count(page) == 1) << "page " << page;
    }
}

TEST(PageSetTest, MembershipOfAnImagesPageByte)
{
    // Code 64009 wraps to page byte 0, which is a ground page.
    EXPECT_TRUE(isMember(ImagePage(ImageCode{0x09, 0xFA}), GroundPages));
    // Page 30 index 12 is code 7512. The next line takes code 7499, the last image before page 30
    // begins at 7500.
    EXPECT_TRUE(isMember(ImagePage(makeImageCode(30, 12)), TreePages));
    EXPECT_FALSE(isMember(ImagePage(makeImageCode(29, 249)), TreePages));
}

} // namespace
} // namespace rutmire::mapfile
