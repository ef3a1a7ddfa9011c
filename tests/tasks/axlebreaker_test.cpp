/*
 * Runs the Axlebreaker task on attribute layers held in memory and checks which marked secondary
 * roads it converts, what it adds to them and which neighbours it roughens. A typical test fills a
 * layer, copies it as the expected result, edits the copy by hand, marks hexes in the fixture's
 * masks, sets the options, rewrites the layer and compares the two byte for byte. That comparison
 * spans 24000 records, so a write to a wrong hex or byte shows up too. Masks and options have to
 * be in place before the context is built. The last two tests use a generated sample map instead
 * of a patterned layer.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>
#include <vector>

#include "task_fixture.h"
#include "hexgrid/grid.h"
#include "mapfile/attribute_record.h"
#include "mapfile/section_types.h"
#include "mapgen/map_generator.h"

namespace rutmire::tasks {
namespace {

using mapfile::AttributeRecord;
using mapfile::SectionType::AttributeRecords;
namespace Attr = mapfile::Attr;

// The cases fill this by position, so the order mud, trail, rough matters: {true, false, true}
// asks for mud and rough without trail.
struct Options {
    bool mud;
    bool trail;
    bool rough;
};

void setOptions(testing::TaskFixture& fixture, Options options)
{
    fixture.options.mudroadMud = options.mud;
    fixture.options.mudroadTrail = options.trail;
    fixture.options.mudroadRough = options.rough;
}

// Bytes 4 to 19 of every record hold values, so a stray write shows and a
// clear hex is not one whose whole record is zero.
std::vector<uint8_t> patternedLayer()
{
    // Bytes 0 to 3 keep their blank values, because the tests put their attribute bits there. The
    // pattern wraps at 256: hex 1 has 7 in byte 4, and hex 100 has 304 - 256 = 48 there.
    std::vector<uint8_t> bytes = mapgen::blankAttributeLayer();
    for (int h = 0; h < 24000; ++h)
        for (int b = 4; b < 20; ++b)
            bytes[20 * h + b] = static_cast<uint8_t>(h * 3 + b);
    return bytes;
}

// A record is 20 bytes, so byte 3 of hex 2 is at offset 43. Returning a reference lets one helper
// both set up the input and edit the expected copy. Neither index is checked, so the hex must be 0
// to 23999.
uint8_t& byteOf(std::vector<uint8_t>& layer, int hex, int b) { return layer[20 * hex + b]; }

// Makes a new task for each call, so no task state passes from one case to the next. The context
// is made here, after the caller has set masks and options. The rewrite works through the payload
// on `bytes` itself, which the caller then compares.
SectionOutcome rewriteAttributes(testing::TaskFixture& fixture, std::vector<uint8_t>& bytes)
{
    auto task = makeAxlebreaker();
    auto context = fixture.context();
    auto payload = testing::payloadOf(bytes);
    return task->rewrite(context, AttributeRecords, payload);
}

// Five neighbours each fail the clear test for a different reason: trees, mud, a road, rough, or a
// bit of byte 3. That leaves S to take Rough. On the road itself byte 0 goes from 0xC1 to 0x81:
// the 0x40 road bit goes and the other two stay.
TEST(Axlebreaker, ConvertedRoadKeepsItsOtherBitsAndRoughensOnlyClearNeighbours)
{
    // Hex 12101 stands in the odd column 101 of row 50; its neighbours in
    // slot order S, SE, NE, N, NW, SW.
    constexpr int Road = 12101;
    // A row has 240 hexes, and in an odd column the offsets in this order are +240, +241, +1,
    // -240, -1 and +239.
    constexpr int S = 12341, SE = 12342, NE = 12102, N = 11861, NW = 12100, SW = 12340;
    std::vector<uint8_t> bytes = patternedLayer();
    byteOf(bytes, Road, 0) = 0xC1; // road, the unnamed 0x80, 0x01
    byteOf(bytes, Road, 1) = 0x01;
    byteOf(bytes, Road, 3) = 0x08;
    byteOf(bytes, SE, 0) = Attr::Trees;
    byteOf(bytes, NE, 1) = Attr::Mud;
    byteOf(bytes, N, 0) = Attr::SecondaryRoad; // a road the mask does not mark
    byteOf(bytes, NW, 1) = Attr::Rough;
    byteOf(bytes, SW, 3) = 0x08;

    // Copied after the setup, so each byte not edited below is expected to stay as the input had
    // it.
    std::vector<uint8_t> expected = bytes;
    byteOf(expected, Road, 0) = 0x81;
    byteOf(expected, Road, 1) = 0x01 | Attr::Mud;
    byteOf(expected, Road, 3) = 0x08 | Attr::Trail;
    byteOf(expected, S, 1) = Attr::Rough; // the only clear neighbour

    testing::TaskFixture fixture;
    fixture.options.grouping = 1;
    fixture.selectNone();
    // S and 23999 are marked but hold no road, so the mark alone must do nothing to them: 23999
    // stays as it was, and S gains just the Rough it is due as a neighbour.
    fixture.selectOnly(0, {Road, S, 23999});
    setOptions(fixture, {true, true, true});
    EXPECT_EQ(rewriteAttributes(fixture, bytes), SectionOutcome::Changed);
    EXPECT_EQ(bytes, expected);
}

TEST(Axlebreaker, EachCheckBoxAddsOnlyItsOwnAttribute)
{
    // 5000 = 20 * 240 + 200. In an even column the offsets differ from those of an odd one: S
    // +240, SE +1, NE -239, N -240, NW -241, SW -1.
    constexpr int Road = 5000; // even column 200 of row 20
    const std::set<int> neighbours = {5240, 5001, 4761, 4760, 4759, 4999};
    struct Case {
        const char* what;
        Options options;
        uint8_t byte1;
        uint8_t byte3;
        bool neighboursRough;
    };
    const Case cases[] = {
        {"no option: the road bit alone goes", {false, false, false}, 0x00, 0x00, false},
        {"mud", {true, false, false}, Attr::Mud, 0x00, false},
        {"trail", {false, true, false}, 0x00, Attr::Trail, false},
        {"rough", {false, false, true}, 0x00, 0x00, true},
        {"all three", {true, true, true}, Attr::Mud, Attr::Trail, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = patternedLayer();
        byteOf(bytes, Road, 0) = Attr::SecondaryRoad;
        std::vector<uint8_t> expected = bytes;
        byteOf(expected, Road, 0) = 0;
        byteOf(expected, Road, 1) = c.byte1;
        byteOf(expected, Road, 3) = c.byte3;
        // The six neighbours are all clear in this layer, so the rough option reaches each of
        // them; without it their byte 1 stays 0.
        if (c.neighboursRough)
            for (const int n : neighbours)
                byteOf(expected, n, 1) = Attr::Rough;

        testing::TaskFixture fixture;
        fixture.options.grouping = 1;
        fixture.selectNone();
        fixture.selectAll(0);
        setOptions(fixture, c.options);
        EXPECT_EQ(rewriteAttributes(fixture, bytes), SectionOutcome::Changed);
        EXPECT_EQ(bytes, expected);
    }
}

// A neighbour's number can look valid and still be wrong. Hex 239 ends row 0, and the odd-column
// NE offset of +1 would give 240, which is the first hex of row 1 on the far side of the map. The
// expected sets leave such wraps out: 239 roughens 479, 238 and 478. The rows cover the four
// corners and the four edges, with even and odd columns.
TEST(Axlebreaker, EdgeHexesRoughenOnlyTheNeighboursOnTheMap)
{
    struct Case {
        const char* what;
        int road;
        std::set<int> rough;
    };
    const std::vector<Case> cases = {
        {"north-west corner", 0, {240, 1}},
        {"north-east corner, odd column", 239, {479, 238, 478}},
        {"north edge, even column", 120, {360, 121, 119}},
        {"west edge", 2400, {2640, 2401, 2161, 2160}},
        {"east edge, odd column", 2639, {2879, 2399, 2638, 2878}},
        {"south-west corner", 23760, {23761, 23521, 23520}},
        {"south-east corner, odd column", 23999, {23759, 23998}},
        {"south edge, odd column", 23881, {23882, 23641, 23880}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = patternedLayer();
        byteOf(bytes, c.road, 0) = Attr::SecondaryRoad;
        std::vector<uint8_t> expected = bytes;
        byteOf(expected, c.road, 0) = 0;
        for (const int n : c.rough)
            byteOf(expected, n, 1) = Attr::Rough;

        testing::TaskFixture fixture;
        fixture.options.grouping = 1;
        fixture.selectNone();
        fixture.selectAll(0);
        setOptions(fixture, {false, false, true});
        EXPECT_EQ(rewriteAttributes(fixture, bytes), SectionOutcome::Changed);
        EXPECT_EQ(bytes, expected);
    }
}

// The sweep goes up through the hex numbers and tests for clear ground on the layer as it stands
// by then. When 12101 is reached, 12100 has already lost its road bit, so without mud or trail it
// counts as clear and takes Rough. The reverse does not happen, since 12101 is still a road when
// 12100 is converted.
TEST(Axlebreaker, ClearTestSeesTheChangesMadeEarlierInTheSweep)
{
    // Two adjacent roads: 12100 (even column 100) and 12101, its SE neighbour.
    constexpr int Lower = 12100, Higher = 12101;
    // 11861 and 12340 touch both roads. The second road finds them rough already, which leaves the
    // same byte.
    const std::set<int> aroundLower = {12340, 11861, 11860, 11859, 12099};  // all but Higher
    const std::set<int> aroundHigher = {12341, 12342, 12102, 11861, 12340}; // all but Lower
    struct Case {
        const char* what;
        bool markLower;
        bool markHigher;
        Options options;
        bool lowerRough; // the lower road gains Rough from the higher one
    };
    const Case cases[] = {
        {"both converted: the lower one is clear when the higher one is reached",
         true,
         true,
         {false, false, true},
         true},
        {"only the lower converted: the higher is still a road", true, false, {false, false, true}, false},
        {"only the higher converted: the lower is still a road", false, true, {false, false, true}, false},
        {"with mud the converted roads never count as clear", true, true, {true, false, true}, false},
        {"with trail the converted roads never count as clear", true, true, {false, true, true}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = patternedLayer();
        byteOf(bytes, Lower, 0) = Attr::SecondaryRoad;
        byteOf(bytes, Higher, 0) = Attr::SecondaryRoad;
        std::vector<uint8_t> expected = bytes;
        for (const auto& [road, marked, around] :
             {std::tuple{Lower, c.markLower, aroundLower}, std::tuple{Higher, c.markHigher, aroundHigher}}) {
            // A road that is not marked keeps its bit and roughens none of its neighbours.
            if (!marked)
                continue;
            byteOf(expected, road, 0) = 0;
            byteOf(expected, road, 1) = c.options.mud ? Attr::Mud : 0;
            byteOf(expected, road, 3) = c.options.trail ? Attr::Trail : 0;
            for (const int n : around)
                byteOf(expected, n, 1) = Attr::Rough;
        }
        // Set after the loop, which assigns byte 1 of the road outright and would wipe a bit put
        // there earlier.
        if (c.lowerRough)
            byteOf(expected, Lower, 1) |= Attr::Rough;

        testing::TaskFixture fixture;
        fixture.options.grouping = 1;
        fixture.selectNone();
        if (c.markLower && c.markHigher)
            fixture.selectOnly(0, {Lower, Higher});
        else
            fixture.selectOnly(0, {c.markLower ? Lower : Higher});
        setOptions(fixture, c.options);
        EXPECT_EQ(rewriteAttributes(fixture, bytes), SectionOutcome::Changed);
        EXPECT_EQ(bytes, expected);
    }
}

// Groupings 1 to 4 take masks 0, 3, 4 and 5 as the primary one. Each mask marks one road of its
// own, so the road that vanishes tells which mask was read: under grouping 2 that is hex 1030, and
// the other marked roads must survive.
TEST(Axlebreaker, GroupingPicksThePrimaryMask)
{
    const std::array<int, 4> primaryOfGrouping = {0, 3, 4, 5};
    for (int grouping = 1; grouping <= 4; ++grouping) {
        SCOPED_TRACE(grouping);
        testing::TaskFixture fixture;
        fixture.options.grouping = grouping;
        setOptions(fixture, {false, false, false});
        std::vector<uint8_t> bytes = patternedLayer();
        // Mask m marks the road at 1000 + 10m alone.
        for (int m = 0; m < hexgrid::MaskCount; ++m) {
            fixture.selectOnly(m, {1000 + 10 * m});
            byteOf(bytes, 1000 + 10 * m, 0) = Attr::SecondaryRoad;
        }
        EXPECT_EQ(rewriteAttributes(fixture, bytes), SectionOutcome::Changed);
        for (int m = 0; m < hexgrid::MaskCount; ++m)
            EXPECT_EQ(AttributeRecord(bytes.data() + 20 * (1000 + 10 * m)).hasSecondaryRoad(),
                      m != primaryOfGrouping[grouping - 1])
                << "mask " << m;
    }
}

// A task with no road to convert must report Untouched for each section type of a full map, not
// just for the attribute records, and leave the bytes alone. One case has roads but no marked hex,
// the other marked hexes but no road.
TEST(Axlebreaker, NothingToConvertLeavesEverySectionAlone)
{
    const mapgen::GeneratedMap map = mapgen::GenerateMapSections(mapgen::SampleMapOptions());
    struct Case {
        const char* what;
        bool selectAll;
        bool roadsOnMap;
    };
    const Case cases[] = {
        {"chance 0 on the sample map", false, true},
        {"chance 100 on a map without roads", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TaskFixture fixture;
        fixture.selectNone();
        // The grouping is left as the fixture has it, so filling all the masks makes the case hold
        // whichever mask is primary.
        if (c.selectAll)
            for (int m = 0; m < hexgrid::MaskCount; ++m)
                fixture.selectAll(m);
        setOptions(fixture, {true, true, true});
        auto task = makeAxlebreaker();
        auto context = fixture.context();
        for (const mapgen::GeneratedSection& section : map.sections) {
            SCOPED_TRACE(section.sectionType);
            std::vector<uint8_t> bytes = section.payload;
            if (!c.roadsOnMap && section.sectionType == AttributeRecords)
                for (int h = 0; h < 24000; ++h)
                    byteOf(bytes, h, 0) &= static_cast<uint8_t>(~Attr::SecondaryRoad);
            const std::vector<uint8_t> before = bytes;
            auto payload = testing::payloadOf(bytes);
            EXPECT_EQ(task->rewrite(context, section.sectionType, payload), SectionOutcome::Untouched);
            EXPECT_EQ(bytes, before);
        }
    }
}

// Works out the expected record of each hex from the input alone and compares it with the
// rewritten one, so that real terrain mixes are covered and not just hand-made layers.
TEST(Axlebreaker, ChanceHundredOnTheSampleMap)
{
    const mapgen::GeneratedMap map = mapgen::GenerateMapSections(mapgen::SampleMapOptions());
    const std::vector<uint8_t>& before = map.find(AttributeRecords)->payload;
    // The record class takes a pointer it may write through, hence the const_cast; these records
    // are only read.
    const auto was = [&](int h) { return AttributeRecord(const_cast<uint8_t*>(before.data()) + 20 * h); };
    int roads = 0;
    for (int h = 0; h < 24000; ++h)
        roads += was(h).hasSecondaryRoad();
    // Stops here if the map has no road, because the rewrite would then have nothing to convert
    // and could not report Changed.
    ASSERT_GT(roads, 0) << "the sample map should hold roads";

    struct Case {
        const char* what;
        Options options;
    };
    const Case cases[] = {
        {"no option: only the road bits go", {false, false, false}},
        // With mud added a converted road is never clear, so Rough goes to
        // exactly the hexes clear in the input that touch a road.
        {"all three options", {true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TaskFixture fixture;
        for (int m = 0; m < hexgrid::MaskCount; ++m)
            fixture.selectAll(m);
        setOptions(fixture, c.options);
        std::vector<uint8_t> bytes = before;
        ASSERT_EQ(rewriteAttributes(fixture, bytes), SectionOutcome::Changed);

        for (int h = 0; h < 24000; ++h) {
            SCOPED_TRACE(h);
            std::array<uint8_t, 20> expected{};
            for (int b = 0; b < 20; ++b)
                expected[b] = before[20 * h + b];
            if (was(h).hasSecondaryRoad()) {
                expected[0] &= static_cast<uint8_t>(~Attr::SecondaryRoad);
                if (c.options.mud)
                    expected[1] |= Attr::Mud;
                if (c.options.trail)
                    expected[3] |= Attr::Trail;
            }
            bool touchesRoad = false;
            // OffMap is tested first, because it is no hex whose record `was` could read.
            for (const int n : hexgrid::FindNeighbours(h))
                touchesRoad |= n != hexgrid::OffMap && was(n).hasSecondaryRoad();
            // The formula looks at the input only, so it would not fit a case with rough alone:
            // there a road converted earlier can be clear by the time an adjacent road is reached.
            if (c.options.rough && was(h).isClearHex() && touchesRoad)
                expected[1] |= Attr::Rough;
            std::array<uint8_t, 20> actual{};
            for (int b = 0; b < 20; ++b)
                actual[b] = bytes[20 * h + b];
            // The first differing record ends the loop, with its hex number in the trace, instead
            // of one failure for each of up to 24000 hexes.
            if (actual != expected) {
                ADD_FAILURE() << "record differs";
                break;
            }
        }
    }
}

} // namespace
} // namespace rutmire::tasks
