/*
 * Checks a task that sets and clears the mud bit, 0x04 in byte 1 of a hex's 20-byte record, by
 * calling rewrite on sections held in memory. Each test sets options and hex masks on a fixture,
 * wraps a byte vector as a payload, then compares the reported outcome and the bytes left in the
 * vector. Two masks steer the task, one for adding and one for removing, and the adding comes
 * first. Small hand-made layers pin down single hexes, while generated maps show that the rules
 * hold over whole sections.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "task_fixture.h"
#include "mapfile/attribute_record.h"
#include "mapfile/section_types.h"
#include "mapgen/map_generator.h"

namespace rutmire::tasks {
namespace {

using mapfile::AttributeRecord;
using mapfile::SectionType::AttributeRecords;

// Record 12345 starts at byte 20 * 12345 = 246900, well inside the layer, so a write to a
// neighbour on either side would show too.
constexpr int Hex = 12345;

// The four attribute bytes and the cover height of one record.
struct Record {
    std::array<uint8_t, 4> attributes;
    // Signed, because the sign decides whether mud may be added or removed: 0 and up allow it, -1
    // and below forbid both.
    int16_t coverHeight;
};

// Every record gets distinct values in bytes 4 to 19, so a stray write shows.
std::vector<uint8_t> patternedLayer()
{
    // Bytes 6 and 7 are skipped because place() fills them with the cover height. The cast keeps
    // the low eight bits, so byte 4 of hex 12345 gets (86415 + 4) mod 256 = 147, and the pattern
    // repeats after 256 hexes.
    std::vector<uint8_t> bytes = mapgen::blankAttributeLayer();
    for (int h = 0; h < 24000; ++h)
        for (int b = 4; b < 20; ++b)
            if (b != 6 && b != 7)
                bytes[20 * h + b] = static_cast<uint8_t>(h * 7 + b);
    return bytes;
}

void place(std::vector<uint8_t>& layer, int hex, const Record& record)
{
    for (int b = 0; b < 4; ++b)
        layer[20 * hex + b] = record.attributes[b];
    // The height is stored low byte first: -5 becomes 0xFB, 0xFF and -32768 becomes 0x00, 0x80.
    layer[20 * hex + 6] = static_cast<uint8_t>(record.coverHeight & 0xFF);
    layer[20 * hex + 7] = static_cast<uint8_t>((record.coverHeight >> 8) & 0xFF);
}

TEST(Daubster, AddsAndRemovesMudHexByHex)
{
    struct Case {
        const char* what;
        Record before;
        bool add;
        bool remove;
        bool inAddMask;
        bool inRemoveMask;
        // The one byte allowed to differ from the record before. Removal clears just the mud bit,
        // so 0x15 ends as 0x15 & ~0x04 = 0x11.
        uint8_t byte1After;
        // Changed means that a qualifying hex was written, not that a byte differs: removal from a
        // hex without mud reports it, and so does mud added and removed within one run.
        SectionOutcome outcome;
    };
    // clang-format off
    const Case cases[] = {
        {"clear hex, cover 0, gains mud", {{0, 0, 0, 0}, 0}, true, false, true, false, 0x04, SectionOutcome::Changed},
        {"clear hex, cover 8, gains mud", {{0, 0, 0, 0}, 8}, true, false, true, false, 0x04, SectionOutcome::Changed},
        {"clear hex, cover -1, stays dry", {{0, 0, 0, 0}, -1}, true, false, true, false, 0x00,
         SectionOutcome::Untouched},
        {"clear hex, cover -32768, stays dry", {{0, 0, 0, 0}, -32768}, true, false, true, false, 0x00,
         SectionOutcome::Untouched},
        {"trees are not clear", {{0x04, 0, 0, 0}, 0}, true, false, true, false, 0x00, SectionOutcome::Untouched},
        {"a road is not clear", {{0x40, 0, 0, 0}, 0}, true, false, true, false, 0x00, SectionOutcome::Untouched},
        {"rough is not clear", {{0, 0x10, 0, 0}, 0}, true, false, true, false, 0x10, SectionOutcome::Untouched},
        {"mud already is not clear", {{0, 0x04, 0, 0}, 0}, true, false, true, false, 0x04, SectionOutcome::Untouched},
        {"byte 2 set is not clear", {{0, 0, 0x01, 0}, 0}, true, false, true, false, 0x00, SectionOutcome::Untouched},
        {"a trail is not clear", {{0, 0, 0, 0x02}, 0}, true, false, true, false, 0x00, SectionOutcome::Untouched},
        {"unmarked clear hex stays dry", {{0, 0, 0, 0}, 0}, true, false, false, true, 0x00, SectionOutcome::Untouched},
        {"marked but Add mud unchecked", {{0, 0, 0, 0}, 0}, false, false, true, true, 0x00, SectionOutcome::Untouched},
        {"mud removed, other bits kept", {{0x80, 0x15, 0x01, 0x02}, 3}, false, true, false, true, 0x11,
         SectionOutcome::Changed},
        {"removal without mud still writes", {{0, 0x10, 0, 0}, 0}, false, true, false, true, 0x10,
         SectionOutcome::Changed},
        {"removal with negative cover keeps mud", {{0, 0x04, 0, 0}, -5}, false, true, false, true, 0x04,
         SectionOutcome::Untouched},
        {"removal on an unmarked hex", {{0, 0x04, 0, 0}, 0}, false, true, true, false, 0x04,
         SectionOutcome::Untouched},
        {"both boxes, marked by both: added then removed", {{0, 0, 0, 0}, 0}, true, true, true, true, 0x00,
         SectionOutcome::Changed},
        {"both boxes, only the remove mask: mud lost", {{0, 0x04, 0, 0}, 0}, true, true, false, true, 0x00,
         SectionOutcome::Changed},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TaskFixture fixture;
        fixture.options.grouping = 1; // add from mask 0, remove from mask 1
        fixture.options.mudAdd = c.add;
        fixture.options.mudRemove = c.remove;
        // Both masks start empty, so the hex is in a mask only if its case asks for it.
        fixture.selectNone();
        if (c.inAddMask)
            fixture.selectOnly(0, {Hex});
        if (c.inRemoveMask)
            fixture.selectOnly(1, {Hex});
        std::vector<uint8_t> bytes = patternedLayer();
        place(bytes, Hex, c.before);
        // Copied after place(), so that expected holds the case's own record and the comparison
        // covers the full layer, not just this hex.
        std::vector<uint8_t> expected = bytes;
        expected[20 * Hex + 1] = c.byte1After;

        auto task = makeDaubster();
        auto context = fixture.context();
        // The check on bytes below relies on the payload being a view of the vector, not a copy of
        // it.
        auto payload = testing::payloadOf(bytes);
        EXPECT_EQ(task->rewrite(context, AttributeRecords, payload), c.outcome);
        EXPECT_EQ(bytes, expected);
    }
}

// Empty masks stand for chance 0 and full masks for chance 100. In the first case no hex qualifies
// whatever the boxes say; in the second the hexes qualify but there is nothing to do. The sample
// map's sections go in whatever their type, not only the attribute records.
TEST(Daubster, ChanceZeroOrNoOptionLeavesEverySectionAlone)
{
    const mapgen::GeneratedMap map = mapgen::GenerateMapSections(mapgen::SampleMapOptions());
    struct Case {
        const char* what;
        bool chanceHundred;
        bool add;
        bool remove;
    };
    const Case cases[] = {
        {"chance 0, both boxes", false, true, true},
        {"chance 100, neither box", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TaskFixture fixture;
        fixture.selectNone();
        if (c.chanceHundred)
            for (int m = 0; m < hexgrid::MaskCount; ++m)
                fixture.selectAll(m);
        fixture.options.mudAdd = c.add;
        fixture.options.mudRemove = c.remove;
        auto task = makeDaubster();
        auto context = fixture.context();
        for (const mapgen::GeneratedSection& section : map.sections) {
            SCOPED_TRACE(section.sectionType);
            // The task gets a copy, so the generated section stays as the reference and the second
            // case starts from the same bytes.
            std::vector<uint8_t> bytes = section.payload;
            auto payload = testing::payloadOf(bytes);
            EXPECT_EQ(task->rewrite(context, section.sectionType, payload), SectionOutcome::Untouched);
            EXPECT_EQ(bytes, section.payload);
        }
    }
}

// A hex that may be edited ends dry whether it had mud or not, since mud added in this run is
// removed again. Hexes with a negative cover height are passed over by both steps and keep the mud
// they had.
TEST(Daubster, BothBoxesAtChanceHundredDryEveryHexWithCoverHeightZeroOrMore)
{
    const mapgen::GeneratedMap map = mapgen::GenerateMapSections(mapgen::SampleMapOptions());
    const mapgen::GeneratedSection* section = map.find(AttributeRecords);
    ASSERT_NE(section, nullptr);
    std::vector<uint8_t> before = section->payload;
    // These counts make sure the sample map holds both kinds of hex; without them the comparison
    // below could pass with nothing to prove.
    int mudWithCover = 0;
    int negativeCover = 0;
    for (int h = 0; h < 24000; ++h) {
        const AttributeRecord record(before.data() + 20 * h);
        mudWithCover += record.hasMud() && record.coverHeight() >= 0;
        negativeCover += record.coverHeight() < 0;
    }
    ASSERT_GT(mudWithCover, 0) << "the sample map should hold mud to remove";
    ASSERT_GT(negativeCover, 0) << "the sample map should hold negative cover heights";

    testing::TaskFixture fixture;
    for (int m = 0; m < hexgrid::MaskCount; ++m)
        fixture.selectAll(m);
    fixture.options.mudAdd = true;
    fixture.options.mudRemove = true;
    std::vector<uint8_t> bytes = before;
    auto task = makeDaubster();
    auto context = fixture.context();
    auto payload = testing::payloadOf(bytes);
    ASSERT_EQ(task->rewrite(context, AttributeRecords, payload), SectionOutcome::Changed);

    for (int h = 0; h < 24000; ++h) {
        const AttributeRecord was(before.data() + 20 * h);
        const AttributeRecord now(bytes.data() + 20 * h);
        const bool mudExpected = was.coverHeight() < 0 && was.hasMud();
        if (now.hasMud() != mudExpected)
            ADD_FAILURE() << "hex " << h << ": mud " << now.hasMud() << ", expected " << mudExpected;
        for (int b = 0; b < 20; ++b) {
            // The mud bit was judged just above, so it is masked out of byte 1 here; the other 159
            // bits of the record must match.
            const uint8_t mask = b == 1 ? static_cast<uint8_t>(~mapfile::Attr::Mud) : 0xFF;
            if ((now.byte(b) & mask) != (was.byte(b) & mask))
                ADD_FAILURE() << "hex " << h << " byte " << b << " changed";
        }
    }
}

// Each mask owns two hexes, so the result tells which mask was consulted for what. With grouping
// 2, mask 3 adds and mask 2 removes: hex 103 turns muddy, hex 202 dries, and the other marked
// hexes stay as they were.
TEST(Daubster, GroupingPicksTheAddAndRemoveMasks)
{
    struct Case {
        int grouping;
        int addMask;
        int removeMask;
    };
    // Grouping 1 adds from the lower mask and removes from the higher. Groupings 2 to 4 do the
    // reverse, adding from mask g + 1 and removing from mask g.
    const Case cases[] = {{1, 0, 1}, {2, 3, 2}, {3, 4, 3}, {4, 5, 4}};
    // Mask m marks the clear hex 100 + m and the muddy hex 200 + m.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grouping);
        testing::TaskFixture fixture;
        for (int m = 0; m < hexgrid::MaskCount; ++m)
            fixture.selectOnly(m, {100 + m, 200 + m});
        fixture.options.grouping = c.grouping;
        fixture.options.mudAdd = true;
        fixture.options.mudRemove = true;
        std::vector<uint8_t> bytes = mapgen::blankAttributeLayer();
        for (int m = 0; m < hexgrid::MaskCount; ++m)
            bytes[20 * (200 + m) + 1] = mapfile::Attr::Mud;

        auto task = makeDaubster();
        auto context = fixture.context();
        auto payload = testing::payloadOf(bytes);
        ASSERT_EQ(task->rewrite(context, AttributeRecords, payload), SectionOutcome::Changed);
        for (int m = 0; m < hexgrid::MaskCount; ++m) {
            SCOPED_TRACE(m);
            EXPECT_EQ(AttributeRecord(bytes.data() + 20 * (100 + m)).hasMud(), m == c.addMask);
            EXPECT_EQ(AttributeRecord(bytes.data() + 20 * (200 + m)).hasMud(), m != c.removeMask);
        }
    }
}

// A payload longer than its layout: the last record gains mud, and the zero
// bytes past the 24000 records, which would look like a clear hex, stay zero.
TEST(Daubster, BytesPastTheRecordsStayAsTheyAre)
{
    testing::TaskFixture fixture;
    for (int m = 0; m < hexgrid::MaskCount; ++m)
        fixture.selectAll(m);
    fixture.options.mudAdd = true;
    // Removal has to stay off, or the mud added to the last record would be gone again before the
    // check.
    fixture.options.mudRemove = false;
    auto task = makeDaubster();
    auto context = fixture.context();

    // The 24000 records of 20 bytes take 480000 bytes, which leaves 40 bytes at the end, room for
    // two more records.
    std::vector<uint8_t> longLayer(480040, 0);
    auto longPayload = testing::payloadOf(longLayer);
    EXPECT_EQ(task->rewrite(context, AttributeRecords, longPayload), SectionOutcome::Changed);
    EXPECT_TRUE(AttributeRecord(longLayer.data() + 20 * 23999).hasMud());
    EXPECT_EQ(std::vector<uint8_t>(longLayer.begin() + 480000, longLayer.end()), std::vector<uint8_t>(40, 0));
}

} // namespace
} // namespace rutmire::tasks
