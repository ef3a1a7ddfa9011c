/*
 * Drives the Cragheaver task through whole runs on small in-memory maps and checks the images,
 * elevations, attribute bits and hex codes it leaves. A test edits a few hexes of a blank map,
 * sets the fixture's options and calls one shared run helper, which starts the run, surveys the
 * sections, lets the task decide and then rewrites the sections in place. The results are read
 * back from the same map. Several tests put more than one map, or one map twice, through the same
 * task, so what an earlier run gathered must not leak into a later one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "task_fixture.h"
#include "mapfile/attribute_record.h"
#include "mapfile/climate.h"
#include "mapfile/hex_code.h"
#include "mapfile/image_code.h"
#include "mapfile/page_sets.h"
#include "mapfile/section_types.h"
#include "tools/mapgen/map_generator.h"

namespace rutmire::tasks {
namespace {

using mapfile::AttributeLayer;
using mapfile::ImageCode;
using mapfile::ImageLayer;
using mapfile::makeImageCode;
using mapfile::NoImage;
namespace Section = mapfile::SectionType;
using testing::payloadOf;
using testing::TaskFixture;

// The sections Cragheaver reads and writes, in file order: a summer map of
// clear ground at elevation 0, empty layers, empty image lists, hex code 0.
struct CragheaverMap {
    std::vector<uint8_t> base = mapgen::blankImageLayer(makeImageCode(0, 0));
    std::vector<uint8_t> layer3 = mapgen::blankImageLayer();
    std::vector<uint8_t> layer5 = mapgen::blankImageLayer();
    std::vector<uint8_t> trees = mapgen::blankImageLayer();
    std::vector<uint8_t> records = mapgen::blankAttributeLayer();
    std::vector<uint8_t> lists = mapgen::blankImageListLayer();
    std::vector<uint8_t> codes = mapgen::blankHexCodeLayer();
    // Section types this map lacks.
    std::vector<int32_t> omitted;

    // The layer and record helpers wrap the vectors' own storage, so a write through them changes
    // the map. They hold plain pointers: a record taken before a run still shows the result after
    // it, but not once its vector has been given new storage.
    static ImageLayer layer(std::vector<uint8_t>& bytes) { return ImageLayer(bytes.data()); }
    mapfile::AttributeRecord record(int hex) { return AttributeLayer(records.data()).record(hex); }
    mapfile::HexCodeLayer hexCodes() { return mapfile::HexCodeLayer(codes.data()); }
    // A list record is 14 bytes: the count in byte 0, an unused byte 1, then up to six two-byte
    // entries. Entry k, counted from 1, starts at byte 2k, so entry 6 fills bytes 12 and 13 and a
    // seventh would land in the next hex's record. Entries beyond the new count keep their old
    // bytes.
    void setImageList(int hex, const std::vector<ImageCode>& entries)
    {
        uint8_t* list = lists.data() + mapfile::ImageListRecordBytes * hex;
        list[0] = static_cast<uint8_t>(entries.size());
        for (size_t k = 1; k <= entries.size(); ++k) {
            list[2 * k] = entries[k - 1].low;
            list[2 * k + 1] = entries[k - 1].high;
        }
    }

    // Gives pointers to the map's own vectors, so a rewrite through them lands in the map. Types
    // named in `omitted` are left out, which is how a test plays a map that lacks a section while
    // its vector is still filled.
    std::vector<std::pair<int32_t, std::vector<uint8_t>*>> sections()
    {
        std::vector<std::pair<int32_t, std::vector<uint8_t>*>> list;
        for (const auto& section : {std::pair{Section::BaseLayer, &base}, std::pair{Section::Layer3, &layer3},
                                    std::pair{Section::Layer5, &layer5}, std::pair{Section::TreeLayer, &trees},
                                    std::pair{Section::AttributeRecords, &records},
                                    std::pair{Section::ImageLists, &lists}, std::pair{Section::HexCodes, &codes}})
            if (std::find(omitted.begin(), omitted.end(), section.first) == omitted.end())
                list.push_back(section);
        return list;
    }
};

using Outcomes = std::map<int32_t, SectionOutcome>;

// One run as the processing run drives it: the presets, the survey of 2, 3,
// 5, 6, 8 and 28, the decision, the rewrite of 2, 3, 5, 6, 8 and 29.
Outcomes runCragheaver(TaskFixture& f, TerrainTask& task, CragheaverMap& map)
{
    // The context is made anew for each run from the fixture, so a test sets its options before it
    // calls this.
    TaskContext ctx = f.context();
    startRun(task, ctx);
    for (auto& [type, bytes] : map.sections()) {
        // The hex codes are rewritten but not surveyed; what they turn into depends on the base
        // layer and the climate.
        if (type != Section::HexCodes) {
            EXPECT_TRUE(task.survey(ctx, type, payloadOf(*bytes))) << "type " << type;
        }
    }
    // The decision comes after the last survey and before the first rewrite, because the layers
    // depend on each other: layer 5, for example, can receive an image that was read from layer 3
    // or the tree layer.
    task.decide(ctx);
    Outcomes outcomes;
    for (auto& [type, bytes] : map.sections()) {
        // The image lists are a source for the survey and are not rewritten. Neither they nor an
        // omitted section get an entry in the outcomes, so looking one up there would yield a
        // value-initialised outcome and not a result.
        if (type != Section::ImageLists) {
            Payload payload = payloadOf(*bytes);
            outcomes[type] = task.rewrite(ctx, type, payload);
        }
    }
    return outcomes;
}

constexpr SectionOutcome Changed = SectionOutcome::Changed;
constexpr SectionOutcome Untouched = SectionOutcome::Untouched;

// The fixture and the task are made once per test and not once per run. A test that calls the run
// helper in a loop therefore also checks that startRun clears what the run before had gathered.
struct CragheaverTest : ::testing::Test {
    TaskFixture f;
    std::unique_ptr<TerrainTask> task = makeCragheaver();
};

// On a lift-marked hex a feature moves up out of layer 3, to layer 6, or to layer 5 when a top
// image takes layer 6. Layer 3 then holds a raised image or nothing: its own raised image comes
// first, else the last raised one in the list. Of the entries (1,40), (3,7), (13,2) and (5,0) that
// is (13,2), as page 5 does not count as raised. A feature together with a tree keeps all three
// layers, even with a raised image in the list. A hex without the mark is left alone.
TEST_F(CragheaverTest, LiftMarkedHexesRebuildTheirLayersByTheDecisionTable)
{
    constexpr ImageCode Feature34 = makeImageCode(34, 7);
    constexpr ImageCode Feature42 = makeImageCode(42, 0);
    constexpr ImageCode Feature55 = makeImageCode(55, 1);
    constexpr ImageCode Top2 = makeImageCode(2, 12);
    constexpr ImageCode Tree = makeImageCode(9, 3);
    constexpr ImageCode Raised13 = makeImageCode(13, 20);
    constexpr ImageCode Raised13Index31 = makeImageCode(13, 31);
    constexpr ImageCode N = NoImage;
    struct Case {
        const char* what;
        bool liftMark;
        ImageCode layer3, layer5, trees;
        std::vector<ImageCode> list;
        // The expected outcomes don't follow from comparing images. Layer 3 reports Changed even
        // where a raised image replaces itself or an empty hex stays empty, because the hex was
        // rewritten all the same.
        ImageCode out3, out5, out6;
        SectionOutcome outcome3, outcome5, outcome6;
    };
    // clang-format off
    const Case cases[] = {
        {"no lift mark keeps every image", false, Feature34, Top2, N, {Raised13}, //
         Feature34, Top2, N, Untouched, Untouched, Untouched},
        {"layer 3 feature goes up to layer 6", true, Feature34, N, N, {}, //
         N, N, Feature34, Changed, Untouched, Changed},
        {"feature under a top image of layer 5", true, Feature34, Top2, N, {}, //
         N, Feature34, Top2, Changed, Changed, Changed},
        {"feature and a tree keep everything", true, Feature34, N, Tree, {Raised13}, //
         Feature34, N, Tree, Untouched, Untouched, Untouched},
        {"tree without a feature: raised image only", true, Raised13, N, Tree, {}, //
         Raised13, N, Tree, Changed, Untouched, Untouched},
        {"no feature: layer 3 emptied, top stays", true, N, Top2, N, {}, //
         N, Top2, N, Changed, Untouched, Untouched},
        {"layer 5 feature goes to layer 6", true, Raised13, Feature55, N, {}, //
         Raised13, Feature55, Feature55, Changed, Untouched, Changed},
        {"tree layer feature under layer 5 top", true, N, Top2, Feature42, {}, //
         N, Feature42, Top2, Changed, Changed, Changed},
        {"tree layer top over layer 3 feature", true, Feature34, N, Top2, {}, //
         N, Feature34, Top2, Changed, Changed, Changed},
        {"raised index 31 is no raised image", true, Raised13Index31, N, N, {}, //
         N, N, N, Changed, Untouched, Untouched},
        {"the last raised entry of the list", true, N, N, N,
         {makeImageCode(1, 40), makeImageCode(3, 7), makeImageCode(13, 2), makeImageCode(5, 0)}, //
         makeImageCode(13, 2), N, N, Changed, Untouched, Untouched},
        {"layer 3 raised image before the list", true, makeImageCode(1, 10), N, N, {makeImageCode(3, 7)}, //
         makeImageCode(1, 10), N, N, Changed, Untouched, Untouched},
        {"list after layer 3 raised index 31", true, Raised13Index31, N, N, {makeImageCode(3, 7)}, //
         makeImageCode(3, 7), N, N, Changed, Untouched, Untouched},
        {"list entry with a 255 byte on page byte 1", true, N, N, N, {ImageCode{255, 0}}, //
         N, N, N, Changed, Untouched, Untouched},
        {"no lift mark after the lift-marked runs", false, Feature34, N, N, {}, //
         Feature34, N, N, Untouched, Untouched, Untouched},
    };
    // clang-format on
    constexpr int Hex = 777;
    // Each case gets a new map but shares the hex and the task with the others. The last case has
    // no lift mark and runs after many that had one, so a decision kept for hex 777 would show
    // there.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CragheaverMap map;
        if (c.liftMark)
            map.record(Hex).bytes()[0] |= mapfile::Attr::LiftMark;
        map.layer(map.layer3).setCode(Hex, c.layer3);
        map.layer(map.layer5).setCode(Hex, c.layer5);
        map.layer(map.trees).setCode(Hex, c.trees);
        map.setImageList(Hex, c.list);

        Outcomes outcomes = runCragheaver(f, *task, map);
        EXPECT_EQ(map.layer(map.layer3).code(Hex), c.out3);
        EXPECT_EQ(map.layer(map.layer5).code(Hex), c.out5);
        EXPECT_EQ(map.layer(map.trees).code(Hex), c.out6);
        EXPECT_EQ(outcomes[Section::Layer3], c.outcome3);
        EXPECT_EQ(outcomes[Section::Layer5], c.outcome5);
        EXPECT_EQ(outcomes[Section::TreeLayer], c.outcome6);
    }
}

// The count byte claims nine entries where a record has room for six. The neighbouring record is
// built so that reading on would find a raised image as entry 7 and put it in layer 3; an empty
// layer 3 shows that the reading stopped at the sixth.
TEST_F(CragheaverTest, AnImageCountAboveSixReadsOnlyItsOwnRecord)
{
    constexpr int Hex = 3000;
    CragheaverMap map;
    map.record(Hex).bytes()[0] |= mapfile::Attr::LiftMark;
    map.setImageList(Hex, {NoImage, NoImage, NoImage, NoImage, NoImage, NoImage});
    // Written after the list, since setImageList stores the true count of 6 in this byte.
    map.lists[14 * Hex] = 9;
    // Entry 7 would be the next record's first two bytes: count 4 and an unused
    // byte 1, together code 260, raised page 1 image 10.
    map.setImageList(Hex + 1, {NoImage, NoImage, NoImage, NoImage});
    map.lists[14 * (Hex + 1) + 1] = 1;
    // Makes sure the trap works: code 260 is 250 + 10, and page 1 is one that layer 3 would take
    // as raised.
    ASSERT_EQ(mapfile::ImagePage(ImageCode{4, 1}), 1);

    runCragheaver(f, *task, map);
    EXPECT_EQ(map.layer(map.layer3).code(Hex), NoImage);
}

// One hex before and after a run: byte0 to byte2 are the first bytes of its attribute record, and
// out0 to out2 are what they should become.
struct ElevationCase {
    const char* what;
    int16_t elevation;
    uint8_t byte0, byte1, byte2;
    bool raiseWater;
    ImageCode feature; // in layer 3
    int16_t raisedTo;
    uint8_t out0, out1, out2;
};

// Ground at 0 or above gains 30 and stops at 32767, so 32738 ends there instead of at 32768, which
// would wrap to a negative number in 16 bits. Below 0 a hex stays where it is unless it has mud or
// a lift mark, or holds water while the water option is on. Raised water loses its bits in all
// three bytes and becomes mud, or rough under a feature of page 37 or 55. In the last row -20
// becomes 10 and byte 0 goes from 0x88 to 0x80.
TEST_F(CragheaverTest, ElevationsRiseByThirtyMetresAndStopAtTheHighest)
{
    constexpr uint8_t Mud = mapfile::Attr::Mud;
    constexpr uint8_t Rough = mapfile::Attr::Rough;
    constexpr uint8_t Lift = mapfile::Attr::LiftMark;
    constexpr ImageCode N = NoImage;
    const ElevationCase cases[] = {
        {"ground at 0", 0, 0, 0, 0, false, N, 30, 0, 0, 0},
        {"ground at 120", 120, 0, 0, 0, false, N, 150, 0, 0, 0},
        {"32736 reaches 32766", 32736, 0, 0, 0, false, N, 32766, 0, 0, 0},
        {"32737 reaches the highest", 32737, 0, 0, 0, false, N, 32767, 0, 0, 0},
        {"32738 stops at the highest", 32738, 0, 0, 0, false, N, 32767, 0, 0, 0},
        {"32767 stays the highest, no wrap", 32767, 0, 0, 0, true, N, 32767, 0, 0, 0},
        {"below 0 stays", -10, 0, 0, 0, false, N, -10, 0, 0, 0},
        {"below 0 stays with raise water", -10, 0, 0, 0, true, N, -10, 0, 0, 0},
        {"mud rises", -10, 0, Mud, 0, false, N, 20, 0, Mud, 0},
        {"lift mark rises", -10, Lift, 0, 0, false, N, 20, Lift, 0, 0},
        {"the lowest with mud", -32768, 0, Mud, 0, false, N, -32738, 0, Mud, 0},
        {"water stays without raise water", -10, 0x08, 0, 0, false, N, -10, 0x08, 0, 0},
        {"byte 0 water becomes mud", -10, 0x08, 0, 0, true, N, 20, 0, Mud, 0},
        {"byte 1 water becomes mud", -10, 0, 0x08, 0, true, N, 20, 0, Mud, 0},
        {"byte 2 water becomes mud", -10, 0, 0, 0x10, true, N, 20, 0, Mud, 0},
        {"water under page 37 becomes rough", -10, 0x08, 0, 0, true, makeImageCode(37, 4), 20, 0, Rough, 0},
        {"water under page 55 becomes rough", -10, 0x08, 0, 0, true, makeImageCode(55, 0), 20, 0, Rough, 0},
        {"water under page 34 becomes mud", -10, 0x08, 0, 0, true, makeImageCode(34, 0), 20, 0, Mud, 0},
        {"all water bits cleared, others kept", -20, 0x88, 0x08 | 0x01, 0x10 | 0x04, true, N, 10, 0x80, 0x01 | Mud,
         0x04},
    };
    constexpr int Hex = 4321;
    for (const ElevationCase& c : cases) {
        SCOPED_TRACE(c.what);
        f.options.mountWater = c.raiseWater;
        CragheaverMap map;
        mapfile::AttributeRecord record = map.record(Hex);
        record.setElevation(c.elevation);
        record.bytes()[0] = c.byte0;
        record.bytes()[1] = c.byte1;
        record.bytes()[2] = c.byte2;
        // Bytes 6 to 19 get the values 0xA6 to 0xB3, so a stray write to the rest of the record
        // shows. Bytes 4 and 5 are left out because they hold the elevation set above.
        for (int b = 6; b < 20; ++b)
            record.bytes()[b] = static_cast<uint8_t>(0xA0 + b);
        map.layer(map.layer3).setCode(Hex, c.feature);

        Outcomes outcomes = runCragheaver(f, *task, map);
        // This holds even for the rows whose own hex stays put, because the other hexes of the map
        // lie at 0 and rise.
        EXPECT_EQ(outcomes[Section::AttributeRecords], Changed);
        EXPECT_EQ(record.elevation(), c.raisedTo);
        EXPECT_EQ(record.byte(0), c.out0);
        EXPECT_EQ(record.byte(1), c.out1);
        EXPECT_EQ(record.byte(2), c.out2);
        EXPECT_EQ(record.byte(3), 0);
        for (int b = 6; b < 20; ++b)
            EXPECT_EQ(record.byte(b), 0xA0 + b) << "byte " << b;
    }
}

// A code is 250 * page + index, low byte first. Page 0 image 33 is 33 and becomes 283, stored as
// 27 and 1; page 76 image 35 becomes 77 * 250 + 35 = 19285, stored as 85 and 75. Images 30 and 36
// lie just outside the range that moves. Code 64033 works out as page 256, which reads as page 0
// in a byte, so it moves to page 1 like the plain code 33.
TEST_F(CragheaverTest, GroundImagesThirtyOneToThirtyFiveMoveToTheNextPage)
{
    struct Case {
        const char* what;
        ImageCode before;
        ImageCode after;
    };
    std::vector<Case> cases = {
        {"page 0 image 33", makeImageCode(0, 33), ImageCode{27, 1}},
        {"page 0 image 30", makeImageCode(0, 30), makeImageCode(0, 30)},
        {"page 0 image 36", makeImageCode(0, 36), makeImageCode(0, 36)},
        {"page 1 is no ground page", makeImageCode(1, 33), makeImageCode(1, 33)},
        {"page 76 image 35", makeImageCode(76, 35), ImageCode{85, 75}},
        {"page 3 image 31", makeImageCode(3, 31), makeImageCode(3, 31)},
        {"no image", NoImage, NoImage},
        {"code 64033 reads as page 0 image 33", ImageCode{0x21, 0xFA}, makeImageCode(1, 33)},
    };
    // Ties the rule to the shared page table: a page added there is covered here without a new
    // row.
    for (const uint8_t page : mapfile::GroundPages)
        for (int index = 31; index <= 35; ++index)
            cases.push_back({"every ground page", makeImageCode(page, index), makeImageCode(page + 1, index)});

    CragheaverMap map;
    for (size_t i = 0; i < cases.size(); ++i)
        map.layer(map.base).setCode(static_cast<int>(5 * i), cases[i].before);
    Outcomes outcomes = runCragheaver(f, *task, map);
    EXPECT_EQ(outcomes[Section::BaseLayer], Changed);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << cases[i].what << ", code " << cases[i].before.value());
        EXPECT_EQ(map.layer(map.base).code(static_cast<int>(5 * i)), cases[i].after);
    }

    // With page 0 image 0 everywhere no hex falls in the range, and the layer must report that
    // nothing was rewritten.
    CragheaverMap flat;
    EXPECT_EQ(runCragheaver(f, *task, flat)[Section::BaseLayer], Untouched);
}

// hex codes read, base pages, new hex code (0: the map's climate code)
struct RuleRow {
    // A rule fires when the hex's code is in the first list and its base page in the second;
    // either alone is not enough. Code 51 stands in two rows, taking the climate code on pages 28,
    // 48 and 49 but 39 on page 53. Pages 28, 48 and 49 recur in several rows, where the old code
    // tells the rules apart.
    std::vector<int> hexCodes;
    std::vector<int> basePages;
    int newHexCode;
};
// clang-format off
const std::vector<RuleRow> ExpectedRules = {
    {{1, 2, 3}, {0, 1, 28, 48, 49}, 4},         {{5, 6, 7}, {2, 3}, 8},
    {{9, 85, 86}, {4}, 87},                     {{10, 143, 144}, {5}, 145},
    {{12, 13, 14}, {7, 8}, 15},                 {{18, 19, 20}, {10, 11, 28, 48, 49}, 21},
    {{22, 23, 24}, {12, 13}, 25},               {{26, 27, 28}, {14, 15}, 29},
    {{165, 166, 167}, {16}, 168},               {{31, 91, 92}, {17}, 93},
    {{32, 33, 34}, {18, 19}, 35},               {{36, 37, 38}, {20, 21, 28, 48, 49}, 39},
    {{47, 51}, {28, 48, 49}, 0},                {{55, 82, 83}, {33}, 84},
    {{57, 88, 89}, {35}, 90},                   {{59, 73, 74}, {38}, 75},
    {{60, 76, 77}, {39}, 78},                   {{65, 79, 80}, {40}, 81},
    {{64, 146, 147}, {41}, 148},                {{107, 108}, {47}, 109},
    {{51, 37, 38}, {53}, 39},                   {{169, 110, 111}, {56}, 112},
    {{139, 140, 141}, {57}, 142},               {{99, 100, 101}, {63}, 102},
    {{103, 104, 105}, {64}, 106},               {{124, 125}, {65}, 126},
    {{135, 136, 137}, {66}, 138},               {{149, 150, 151}, {67}, 152},
    {{153, 154, 155}, {68}, 156},               {{157, 158, 159}, {69}, 160},
    {{116, 117, 118}, {70, 71, 28, 48, 49}, 119}, {{127, 128, 129}, {72, 73}, 130},
    {{131, 132, 133}, {74}, 134},               {{120, 121, 122}, {76, 77, 28, 48, 49}, 123},
};
// clang-format on

// A map of `climatePage` ground whose hex i lies on `pages[i]` with code
// `codes[i]`.
CragheaverMap hexCodeMap(uint8_t climatePage, const std::vector<int>& pages, const std::vector<int>& codes)
{
    // The base is replaced before the single hexes are set, or their pages would be lost. Hexes
    // beyond the lists stay on climatePage with code 0, and they are what gives the map its
    // climate, so the lists must stay well short of 24000 entries. `codes` needs at least as many
    // entries as `pages`.
    CragheaverMap map;
    map.base = mapgen::blankImageLayer(makeImageCode(climatePage, 0));
    for (size_t i = 0; i < pages.size(); ++i) {
        map.layer(map.base).setCode(static_cast<int>(i), makeImageCode(pages[i], 0));
        map.hexCodes().setCode(static_cast<int>(i), static_cast<uint8_t>(codes[i]));
    }
    return map;
}

// The same hexes are run under two climates. Most codes have one raised form, such as 2 on page 0,
// which becomes 4 in both. Codes 47 and 51 on the village pages take the climate's own code
// instead: 21 in winter, 123 in rough country.
TEST_F(CragheaverTest, HexCodesTakeTheirRaisedFormByBasePageAndClimate)
{
    struct Case {
        const char* what;
        int basePage;
        int hexCode;
        int inWinter;
        int inRough;
    };
    const Case cases[] = {
        {"code 2 on page 0", 0, 2, 4, 4},
        {"code 2 on page 10", 10, 2, 2, 2},
        {"code 47 on village page 48", 48, 47, 21, 123},
        {"code 51 on page 28", 28, 51, 21, 123},
        {"code 51 on page 53", 53, 51, 39, 39},
        {"code 4 stays", 0, 4, 4, 4},
        {"code 19 on page 11", 11, 19, 21, 21},
        {"code 122 on page 77", 77, 122, 123, 123},
        {"code 2 on page 6", 6, 2, 2, 2},
    };
    for (const auto& [climate, climatePage] :
         {std::pair{mapfile::Climate::Winter, 10}, std::pair{mapfile::Climate::Rough, 76}}) {
        SCOPED_TRACE(mapfile::climateName(climate));
        std::vector<int> pages, codes;
        for (const Case& c : cases) {
            pages.push_back(c.basePage);
            codes.push_back(c.hexCode);
        }
        CragheaverMap map = hexCodeMap(static_cast<uint8_t>(climatePage), pages, codes);
        Outcomes outcomes = runCragheaver(f, *task, map);
        // Checks the climate on its own, so that a wrong one is not mistaken for a wrong rule in
        // the codes below.
        EXPECT_EQ(f.shared->theatre.theatre, climate);
        EXPECT_EQ(outcomes[Section::HexCodes], Changed);
        for (size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(cases[i].what);
            EXPECT_EQ(map.hexCodes().code(static_cast<int>(i)),
                      climatePage == 10 ? cases[i].inWinter : cases[i].inRough);
        }
    }
}

// Lays out each pair of code and page that a rule names, one pair to a hex, then a set of pairs
// that no rule names. The first group must change and the second must stay, which catches a rule
// that reaches too far as well as one that is missing.
TEST_F(CragheaverTest, EveryRaiseRuleAppliesToItsCodesOnItsPagesOnly)
{
    std::vector<int> pages, codes, expected;
    for (const RuleRow& rule : ExpectedRules)
        for (const int page : rule.basePages)
            for (const int code : rule.hexCodes) {
                pages.push_back(page);
                codes.push_back(code);
                // The rows with 0 take the climate's code, which is 39 on the desert map used
                // below.
                expected.push_back(rule.newHexCode == 0 ? 39 : rule.newHexCode);
            }
    // Each code on every page that no rule names for it stays.
    for (int code : {2, 47, 51, 122, 169}) {
        // Code 51, for instance, is named on pages 28, 48, 49 and 53, so it is laid on the 252
        // other pages and expected to stay 51 there.
        for (int page = 0; page < 256; ++page) {
            bool named = false;
            for (const RuleRow& rule : ExpectedRules)
                named |= std::count(rule.hexCodes.begin(), rule.hexCodes.end(), code) != 0 &&
                         std::count(rule.basePages.begin(), rule.basePages.end(), page) != 0;
            if (!named) {
                pages.push_back(page);
                codes.push_back(code);
                expected.push_back(code);
            }
        }
    }
    CragheaverMap map = hexCodeMap(20, pages, codes); // a desert map
    runCragheaver(f, *task, map);
    ASSERT_EQ(f.shared->theatre.theatre, mapfile::Climate::Desert);
    // Ties the literal 39 used above to the climate table, so that a change there fails here first
    // and not in many rows below.
    ASSERT_EQ(mapfile::climateFacts(mapfile::Climate::Desert).hexCode, 39);
    for (size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "code " << codes[i] << " on page " << pages[i]);
        EXPECT_EQ(map.hexCodes().code(static_cast<int>(i)), expected[i]);
    }
}

// No rule may take another rule's result as its input, or a second run would push a code on once
// more. Each result is laid on all 256 pages, 34 * 256 = 8704 hexes, which still leaves most of
// the map on page 76. The rows with 0 stand for 123 here, the code of that climate.
TEST_F(CragheaverTest, ACodeAlreadyRaisedIsNeverRaisedAgain)
{
    std::vector<int> pages, codes;
    for (const RuleRow& rule : ExpectedRules)
        for (int page = 0; page < 256; ++page) {
            pages.push_back(page);
            codes.push_back(rule.newHexCode == 0 ? 123 : rule.newHexCode);
        }
    CragheaverMap map = hexCodeMap(76, pages, codes);
    EXPECT_EQ(runCragheaver(f, *task, map)[Section::HexCodes], Untouched);
}

// The first run proves that 47 on page 48 becomes 21 and 2 on page 0 becomes 4. The second map has
// the same codes but hands over no base layer, so pages or a climate kept from the first run would
// raise them again.
TEST_F(CragheaverTest, AMapWithoutABaseLayerKeepsItsHexCodes)
{
    // The run before leaves a winter climate and village pages behind.
    CragheaverMap winter = hexCodeMap(10, {48, 0}, {47, 2});
    runCragheaver(f, *task, winter);
    ASSERT_EQ(winter.hexCodes().code(0), 21);
    ASSERT_EQ(winter.hexCodes().code(1), 4);

    CragheaverMap noBase = hexCodeMap(10, {48, 0}, {47, 2});
    // The vector still holds the pages; leaving the type out of sections() is what keeps the task
    // from seeing them.
    noBase.omitted = {Section::BaseLayer};
    noBase.record(5).setElevation(100);
    Outcomes outcomes = runCragheaver(f, *task, noBase);
    EXPECT_EQ(outcomes[Section::HexCodes], Untouched);
    EXPECT_EQ(noBase.hexCodes().code(0), 47);
    EXPECT_EQ(noBase.hexCodes().code(1), 2);
    // The missing base layer stops the hex codes alone: the ground still rises by 30.
    EXPECT_EQ(noBase.record(5).elevation(), 130);
}

// Raised water looks at the feature on its hex, and that must come from the map in hand. The first
// map has a page 37 feature on hex 600 and gives rough there. The second has water on the same hex
// but no image layers, so a feature left from the first run would wrongly give rough again.
TEST_F(CragheaverTest, RaisedWaterTakesRoughOnlyFromAFeatureOfItsOwnMap)
{
    constexpr int Hex = 600;
    f.options.mountWater = true;
    CragheaverMap ford;
    ford.record(Hex).setElevation(-5);
    ford.record(Hex).bytes()[1] |= mapfile::Attr::Water1;
    ford.layer(ford.layer3).setCode(Hex, makeImageCode(37, 0));
    runCragheaver(f, *task, ford);
    ASSERT_TRUE(ford.record(Hex).hasRough());

    // The same water on a map with no image layers at all turns to mud.
    CragheaverMap pond;
    pond.omitted = {Section::Layer3, Section::Layer5, Section::TreeLayer};
    pond.record(Hex).setElevation(-5);
    pond.record(Hex).bytes()[1] |= mapfile::Attr::Water1;
    runCragheaver(f, *task, pond);
    EXPECT_FALSE(pond.record(Hex).hasRough());
    EXPECT_TRUE(pond.record(Hex).hasMud());
    EXPECT_EQ(pond.record(Hex).elevation(), 25);
}

// Of the changes a run makes, the rise in elevation is meant to add up, while the image moves and
// code changes are meant to happen once. Each of the five hexes stands for one of these: a village
// code, a ground image that moves, raised water, the elevation limit, and a lift-marked hex with a
// feature.
TEST_F(CragheaverTest, ASecondRunAddsThirtyMoreAndReplacesNothingTwice)
{
    constexpr int Village = 0;
    constexpr int Ground = 1;
    constexpr int Lake = 2;
    constexpr int Summit = 3;
    constexpr int Hill = 4;
    f.options.mountWater = true;
    // A winter map; hex 0 on village page 48, hexes 2 and 3 on page 10.
    CragheaverMap map = hexCodeMap(10, {48, 0, 10, 10, 12}, {47, 2, 200, 18, 22});
    // Both moved pages stay within one hex code rule: 0 moves to 1, and codes on either become 4;
    // 12 moves to 13, and codes on either become 25.
    map.layer(map.base).setCode(Ground, makeImageCode(0, 33));
    map.layer(map.base).setCode(Hill, makeImageCode(12, 35));
    map.record(Village).setElevation(100);
    map.record(Ground).setElevation(0);
    map.record(Lake).setElevation(-25);
    map.record(Lake).bytes()[0] |= mapfile::Attr::Water0;
    map.record(Summit).setElevation(32750);
    map.record(Hill).bytes()[0] |= mapfile::Attr::LiftMark;
    map.layer(map.layer3).setCode(Hill, makeImageCode(34, 2));
    map.setImageList(Hill, {makeImageCode(13, 4)});

    runCragheaver(f, *task, map);
    // The vectors are copied, so this keeps the state after the first run while the second one
    // works on `map`.
    const CragheaverMap first = map;
    EXPECT_EQ(map.record(Village).elevation(), 130);
    EXPECT_EQ(map.record(Lake).elevation(), 5);
    EXPECT_EQ(map.record(Summit).elevation(), 32767);
    EXPECT_EQ(map.layer(map.base).code(Ground), makeImageCode(1, 33));
    EXPECT_EQ(map.layer(map.base).code(Hill), makeImageCode(13, 35));
    EXPECT_EQ(map.hexCodes().code(Village), 21);
    EXPECT_EQ(map.hexCodes().code(Ground), 4);
    EXPECT_EQ(map.hexCodes().code(Summit), 21);
    EXPECT_EQ(map.hexCodes().code(Hill), 25);
    EXPECT_EQ(map.layer(map.layer3).code(Hill), makeImageCode(13, 4));
    EXPECT_EQ(map.layer(map.trees).code(Hill), makeImageCode(34, 2));

    Outcomes outcomes = runCragheaver(f, *task, map);
    // The lake was below 0 and rose as water in the first run; it is now ordinary ground at 5 and
    // rises to 35. The summit met the limit in the first run, since 32750 + 30 is above 32767, and
    // has to stay there.
    EXPECT_EQ(map.record(Village).elevation(), 160);
    EXPECT_EQ(map.record(Ground).elevation(), 60);
    EXPECT_EQ(map.record(Lake).elevation(), 35);
    EXPECT_EQ(map.record(Summit).elevation(), 32767);
    EXPECT_EQ(map.record(Hill).elevation(), 60);
    // Nothing is left to move: image 33 now lies on page 1, which is no ground page, and the codes
    // 4, 21 and 25 are results that no rule takes up.
    EXPECT_EQ(outcomes[Section::BaseLayer], Untouched);
    EXPECT_EQ(outcomes[Section::HexCodes], Untouched);
    EXPECT_EQ(map.base, first.base);
    EXPECT_EQ(map.codes, first.codes);
    // The lift-marked hex shows the same images again.
    EXPECT_EQ(map.layer3, first.layer3);
    // The feature now sits in layer 6 and the raised image in layer 3, and applying the decision
    // to that arrangement has to give it back unchanged.
    EXPECT_EQ(map.layer5, first.layer5);
    EXPECT_EQ(map.trees, first.trees);
}

} // namespace
} // namespace rutmire::tasks
