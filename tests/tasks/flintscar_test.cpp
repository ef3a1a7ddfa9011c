/*
 * Checks a task that works on rough hexes: it copies the base image over the tree image, adds
 * bocage and wall bits, and marks hexes impassable. A run goes through startRun, a survey of the
 * sections it reads, decide, and then rewrite of the tree layer and the attribute records. Image
 * copying goes by the page of the base image, walls and impassability go by the Rough attribute,
 * and features on a hex hold back the first two but not the last. The sections live in byte
 * vectors, and the fixture's task object serves several runs within a test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "task_fixture.h"
#include "mapfile/attribute_record.h"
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

// Page 2 is a rough page and page 0 is not, so these two codes fall on either side of the test
// that decides whether an image is copied.
constexpr ImageCode RoughBase = makeImageCode(2, 5);
constexpr ImageCode ClearBase = makeImageCode(0, 0);
constexpr ImageCode SummerTree = makeImageCode(9, 3);
constexpr int Walls = mapfile::Attr::BocageAndWall;

// The sections Flintscar reads: clear summer ground, empty image layers and
// clear records, until a test says otherwise.
struct FlintscarMap {
    // The ground has an image in each hex, but not a rough one, so nothing is copied until a test
    // gives a hex a rough base.
    std::vector<uint8_t> base = mapgen::blankImageLayer(ClearBase);
    std::vector<uint8_t> layer3 = mapgen::blankImageLayer();
    std::vector<uint8_t> layer4 = mapgen::blankImageLayer();
    std::vector<uint8_t> layer5 = mapgen::blankImageLayer();
    std::vector<uint8_t> trees = mapgen::blankImageLayer();
    std::vector<uint8_t> records = mapgen::blankAttributeLayer();
    // When false, runFlintscar() leaves out the survey of the base layer; the vector itself stays
    // filled.
    bool hasBaseLayer = true;

    // Views are made anew for each call and write straight into the vectors. Since none is stored,
    // a copied FlintscarMap has bytes of its own and can serve as a snapshot.
    ImageLayer layer(std::vector<uint8_t>& bytes) { return ImageLayer(bytes.data()); }
    mapfile::AttributeRecord record(int hex) { return AttributeLayer(records.data()).record(hex); }

    // A hex drawn rough and carrying the Rough attribute, under a tree.
    void roughHex(int hex)
    {
        // The three writes feed separate checks: the base code allows the image copy, the tree
        // gives it something to overwrite, and the Rough bit allows walls and impassability.
        layer(base).setCode(hex, RoughBase);
        layer(trees).setCode(hex, SummerTree);
        record(hex).setRough();
    }
};

struct Outcomes {
    SectionOutcome trees;
    SectionOutcome records;
};

// One run as the processing run drives it: presets, survey of 2, 3, 4, 5 and
// 8, then the rewrite of 6 and 8.
Outcomes runFlintscar(TaskFixture& f, TerrainTask& task, FlintscarMap& map)
{
    // One context serves the complete run, from startRun() to the last rewrite.
    TaskContext ctx = f.context();
    startRun(task, ctx);
    if (map.hasBaseLayer) {
        EXPECT_TRUE(task.survey(ctx, Section::BaseLayer, payloadOf(map.base)));
    }
    EXPECT_TRUE(task.survey(ctx, Section::Layer3, payloadOf(map.layer3)));
    EXPECT_TRUE(task.survey(ctx, Section::Layer4, payloadOf(map.layer4)));
    EXPECT_TRUE(task.survey(ctx, Section::Layer5, payloadOf(map.layer5)));
    EXPECT_TRUE(task.survey(ctx, Section::AttributeRecords, payloadOf(map.records)));
    // This comes after the last survey, since whether a hex is occupied depends on layers 3, 4 and
    // 5 and the records together.
    task.decide(ctx);
    Payload trees = payloadOf(map.trees);
    Payload records = payloadOf(map.records);
    // A braced list is evaluated from left to right, so the trees are rewritten before the
    // records. The tests then look for the result in the map's own vectors, which the payloads
    // must refer to.
    return {task.rewrite(ctx, Section::TreeLayer, trees), task.rewrite(ctx, Section::AttributeRecords, records)};
}

// The BocageAndWall bits of a hex's record.
int bocageBits(FlintscarMap& map, int hex) { return map.record(hex).byte(3) & mapfile::Attr::BocageAndWall; }

struct FlintscarTest : ::testing::Test {
    // Both options on and both masks full is the starting point that tests narrow down. GoogleTest
    // builds a new fixture for each test, but within one test f and task keep their state from run
    // to run.
    FlintscarTest()
    {
        f.options.hazardous = true;
        f.options.impassable = true;
        f.selectAll(0);
        f.selectAll(1);
    }
    TaskFixture f;
    std::unique_ptr<TerrainTask> task = makeFlintscar();
    FlintscarMap map;
};

// What counts as occupied depends on the layer. Page 13 passes on layer 3 but blocks on 4 and 5,
// while page 34 blocks on layer 3 but passes on layer 5. On layer 4 even an image from page 0
// blocks. A code with 255 in either byte counts as no image.
TEST_F(FlintscarTest, OccupiedHexesGetNoWallsNorImageButStillBecomeImpassable)
{
    struct Case {
        const char* what;
        int section;     // 3, 4, 5 for an image, 8 for a record bit
        ImageCode image; // the image, for sections 3 to 5
        int recordByte;  // for section 8
        uint8_t recordBit;
        bool occupied;
    };
    const Case cases[] = {
        {"nothing but rough ground", 0, NoImage, 0, 0, false},
        {"layer 3 on raised page 13", 3, makeImageCode(13, 40), 0, 0, false},
        {"layer 3 on raised page 1", 3, makeImageCode(1, 0), 0, 0, false},
        {"layer 3 on page 14", 3, makeImageCode(14, 0), 0, 0, true},
        {"layer 3 on feature page 34", 3, makeImageCode(34, 0), 0, 0, true},
        {"layer 3 code with a 255 byte", 3, ImageCode{255, 3}, 0, 0, false},
        {"layer 4, any image", 4, makeImageCode(0, 0), 0, 0, true},
        {"layer 4 on raised page 13", 4, makeImageCode(13, 0), 0, 0, true},
        {"layer 4 code with a 255 byte", 4, ImageCode{0x10, 255}, 0, 0, false},
        {"layer 5 on feature page 34", 5, makeImageCode(34, 7), 0, 0, false},
        {"layer 5 on feature page 55", 5, makeImageCode(55, 0), 0, 0, false},
        {"layer 5 on page 2", 5, makeImageCode(2, 0), 0, 0, true},
        {"layer 5 on raised page 13", 5, makeImageCode(13, 0), 0, 0, true},
        {"secondary road", 8, NoImage, 0, 0x40, true},
        {"byte 0 bit 0x80", 8, NoImage, 0, 0x80, true},
        {"byte 2 bit 0x01", 8, NoImage, 2, 0x01, true},
        {"lift mark is no feature", 8, NoImage, 0, 0x02, false},
        {"mud is no feature", 8, NoImage, 1, 0x04, false},
    };
    constexpr int Hex = 1234;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FlintscarMap m;
        m.roughHex(Hex);
        // Section 0 in the first row matches none of these branches, so that hex stays bare rough
        // ground.
        if (c.section == 3)
            m.layer(m.layer3).setCode(Hex, c.image);
        if (c.section == 4)
            m.layer(m.layer4).setCode(Hex, c.image);
        if (c.section == 5)
            m.layer(m.layer5).setCode(Hex, c.image);
        // The bit is ored in so that the mud row, which also uses byte 1, keeps the Rough bit from
        // roughHex().
        if (c.section == 8)
            m.record(Hex).bytes()[c.recordByte] |= c.recordBit;

        const Outcomes outcomes = runFlintscar(f, *task, m);
        EXPECT_EQ(m.layer(m.trees).code(Hex), c.occupied ? SummerTree : RoughBase);
        EXPECT_EQ(bocageBits(m, Hex), c.occupied ? 0 : Walls);
        // Impassable ignores occupancy, which is why the records count as changed in each row even
        // where the trees do not.
        EXPECT_TRUE(m.record(Hex).hasImpassable());
        EXPECT_EQ(outcomes.trees, c.occupied ? SectionOutcome::Untouched : SectionOutcome::Changed);
        EXPECT_EQ(outcomes.records, SectionOutcome::Changed);
    }
}

// The two conditions are set apart here: a rough base page without the attribute gets just the
// image, and the attribute on another page gets just walls and the impassable bit.
TEST_F(FlintscarTest, TheImageFollowsTheBasePageAndTheWallsTheRoughAttribute)
{
    struct Case {
        const char* what;
        ImageCode base;
        bool roughAttribute;
        bool copied;
    };
    // A code is two bytes, low byte first, and the rows fit a page of code / 250 cut to a byte:
    // 64500 / 250 = 258 gives page 2, and 64000 / 250 = 256 gives page 0. The bytes 255, 2 would
    // make 767 / 250 = 3, yet the 255 rules the image out.
    std::vector<Case> cases = {
        {"rough page 72 without the Rough bit", makeImageCode(72, 9), false, true},
        {"clear page 0 with the Rough bit", ClearBase, true, false},
        {"swamp page 5 without the Rough bit", makeImageCode(5, 0), false, false},
        {"no image, Rough bit", NoImage, true, false},
        {"a 255 byte whose page byte would be 3", ImageCode{255, 2}, true, false},
        {"code 64500 reads as page 2", ImageCode{0xF4, 0xFB}, false, true},
        {"code 64000 reads as page 0", ImageCode{0x00, 0xFA}, false, false},
    };
    for (const uint8_t page : mapfile::RoughPages)
        cases.push_back({"a rough page with the Rough bit", makeImageCode(page, 249), true, true});

    for (size_t i = 0; i < cases.size(); ++i) {
        // Hexes 100, 107, 114 and so on keep the cases apart, so one run can cover the whole
        // table.
        const int hex = 100 + 7 * static_cast<int>(i);
        map.layer(map.base).setCode(hex, cases[i].base);
        map.layer(map.trees).setCode(hex, SummerTree);
        if (cases[i].roughAttribute)
            map.record(hex).setRough();
    }
    runFlintscar(f, *task, map);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(::testing::Message()
                     << cases[i].what << " (page byte " << int(mapfile::ImagePage(cases[i].base)) << ")");
        const int hex = 100 + 7 * static_cast<int>(i);
        EXPECT_EQ(map.layer(map.trees).code(hex), cases[i].copied ? cases[i].base : SummerTree);
        EXPECT_EQ(bocageBits(map, hex), cases[i].roughAttribute ? Walls : 0);
        EXPECT_EQ(map.record(hex).hasImpassable(), cases[i].roughAttribute);
    }
}

TEST_F(FlintscarTest, HazardousConsultsMaskZeroAndImpassableMaskOneWhateverTheGrouping)
{
    constexpr int OnlyInMaskZero = 500;
    constexpr int OnlyInMaskOne = 501;
    constexpr int InNeither = 502;
    for (const int grouping : {1, 2, 3, 4}) {
        SCOPED_TRACE(::testing::Message() << "Grouping " << grouping);
        // Masks 2 and up select the full map, so if groupings 2 to 4 swayed the choice of mask,
        // hex 502 would be altered.
        for (int m = 2; m < hexgrid::MaskCount; ++m)
            f.selectAll(m);
        f.selectOnly(0, {OnlyInMaskZero});
        f.selectOnly(1, {OnlyInMaskOne});
        f.options.grouping = grouping;
        FlintscarMap m;
        for (const int hex : {OnlyInMaskZero, OnlyInMaskOne, InNeither})
            m.roughHex(hex);

        runFlintscar(f, *task, m);
        EXPECT_EQ(m.layer(m.trees).code(OnlyInMaskZero), RoughBase);
        EXPECT_EQ(bocageBits(m, OnlyInMaskZero), Walls);
        EXPECT_FALSE(m.record(OnlyInMaskZero).hasImpassable());
        EXPECT_EQ(m.layer(m.trees).code(OnlyInMaskOne), SummerTree);
        EXPECT_EQ(bocageBits(m, OnlyInMaskOne), 0);
        EXPECT_TRUE(m.record(OnlyInMaskOne).hasImpassable());
        EXPECT_EQ(m.layer(m.trees).code(InNeither), SummerTree);
        // Or-ing the two bytes checks both at once: the result is 0 only if no bit was set in
        // either.
        EXPECT_EQ(m.record(InNeither).byte(2) | m.record(InNeither).byte(3), 0);
    }
}

TEST_F(FlintscarTest, EachOptionActsAloneAndNothingQualifyingLeavesSectionsAsStored)
{
    struct Case {
        const char* what;
        bool hazardous;
        bool impassable;
        bool masksSelectAll;
        SectionOutcome trees;
        SectionOutcome records;
    };
    const Case cases[] = {
        {"both", true, true, true, SectionOutcome::Changed, SectionOutcome::Changed},
        {"hazardous alone", true, false, true, SectionOutcome::Changed, SectionOutcome::Changed},
        {"impassable alone", false, true, true, SectionOutcome::Untouched, SectionOutcome::Changed},
        {"neither", false, false, true, SectionOutcome::Untouched, SectionOutcome::Untouched},
        {"masks select nothing", true, true, false, SectionOutcome::Untouched, SectionOutcome::Untouched},
    };
    // The last of the 24000 hexes, so a loop that ended one short would fail here.
    constexpr int Hex = 23999;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f.options.hazardous = c.hazardous;
        f.options.impassable = c.impassable;
        // The rows share the fixture, so the masks are set in both branches; a selection left over
        // from the row before would otherwise count.
        if (c.masksSelectAll) {
            f.selectAll(0);
            f.selectAll(1);
        } else {
            f.selectNone();
        }
        FlintscarMap m;
        m.roughHex(Hex);
        const FlintscarMap before = m;

        const Outcomes outcomes = runFlintscar(f, *task, m);
        EXPECT_EQ(outcomes.trees, c.trees);
        EXPECT_EQ(outcomes.records, c.records);
        // Walls and the image need the hazardous option and a selected hex together; the
        // impassable option alone leaves the tree layer untouched.
        const bool walls = c.hazardous && c.masksSelectAll;
        EXPECT_EQ(m.layer(m.trees).code(Hex), walls ? RoughBase : SummerTree);
        EXPECT_EQ(bocageBits(m, Hex), walls ? Walls : 0);
        EXPECT_EQ(m.record(Hex).hasImpassable(), c.impassable && c.masksSelectAll);
        // An Untouched outcome is held against the snapshot in full: not a single byte of the
        // section may differ.
        if (outcomes.trees == SectionOutcome::Untouched) {
            EXPECT_EQ(m.trees, before.trees);
        }
        if (outcomes.records == SectionOutcome::Untouched) {
            EXPECT_EQ(m.records, before.records);
        }
    }
}

TEST_F(FlintscarTest, BitsAreOredInAndEveryOtherByteStays)
{
    // Fresh starts with other bits set but not those the task adds; AlreadyWalled has them to
    // begin with.
    constexpr int Fresh = 40;
    constexpr int AlreadyWalled = 41;
    map.roughHex(Fresh);
    map.roughHex(AlreadyWalled);
    for (int b = 4; b < 20; ++b)
        map.record(Fresh).bytes()[b] = static_cast<uint8_t>(0x30 + b);
    map.record(Fresh).bytes()[0] = 0x0C;
    map.record(Fresh).bytes()[2] = 0x0A;
    map.record(Fresh).bytes()[3] = 0x0A;
    map.record(AlreadyWalled).bytes()[2] = 0x04;
    map.record(AlreadyWalled).bytes()[3] = 0x05;
    const std::vector<uint8_t> before = map.records;

    // Hex 41 alone would still count as written, though nothing differs.
    const Outcomes outcomes = runFlintscar(f, *task, map);
    EXPECT_EQ(outcomes.records, SectionOutcome::Changed);
    const uint8_t* fresh = map.record(Fresh).bytes();
    EXPECT_EQ(fresh[0], 0x0C);
    EXPECT_EQ(fresh[1], mapfile::Attr::Rough);
    // Or-ing gives 0x0A | 0x04 = 0x0E for impassable and 0x0A | 0x05 = 0x0F for bocage and wall; a
    // plain assignment would lose the 0x0A.
    EXPECT_EQ(fresh[2], 0x0E);
    EXPECT_EQ(fresh[3], 0x0F);
    for (int b = 4; b < 20; ++b)
        EXPECT_EQ(fresh[b], 0x30 + b) << "byte " << b;
    // Record 41 covers bytes 820 to 839.
    const int first = 20 * AlreadyWalled;
    EXPECT_TRUE(std::equal(map.records.begin() + first, map.records.begin() + first + 20, before.begin() + first));
}

// The three runs share one task object, so what one run gathered about occupied hexes or base
// codes must not sway the next.
TEST_F(FlintscarTest, ARunTakesNothingFromTheMapOfTheRunBefore)
{
    constexpr int Hex = 9000;
    FlintscarMap first;
    first.roughHex(Hex);
    // An image on layer 4 occupies the hex, so this run has it passed over for walls.
    first.layer(first.layer4).setCode(Hex, makeImageCode(40, 1));
    runFlintscar(f, *task, first);
    EXPECT_EQ(bocageBits(first, Hex), 0);

    // The occupied hex of the first map does not protect the second.
    FlintscarMap second;
    second.roughHex(Hex);
    runFlintscar(f, *task, second);
    EXPECT_EQ(bocageBits(second, Hex), Walls);
    EXPECT_EQ(second.layer(second.trees).code(Hex), RoughBase);

    // Without a base layer of its own, a map gets walls but no image copied,
    // although the last map's base codes are still at hand.
    FlintscarMap third;
    third.roughHex(Hex);
    third.hasBaseLayer = false;
    const Outcomes outcomes = runFlintscar(f, *task, third);
    // Walls rest on the surveyed records and still appear, but the image copy needs a base layer
    // surveyed in the same run.
    EXPECT_EQ(outcomes.trees, SectionOutcome::Untouched);
    EXPECT_EQ(third.layer(third.trees).code(Hex), SummerTree);
    EXPECT_EQ(bocageBits(third, Hex), Walls);
}

} // namespace
} // namespace rutmire::tasks
