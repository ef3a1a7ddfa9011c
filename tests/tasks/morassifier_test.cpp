/*
 * Checks the task made by makeMorassifier, which recognizes swamp in two independent ways: by the
 * page of a hex's base image, which it then copies to the tree layer, and by mud with a negative
 * cover height in the attribute record, which then gets walls. Only hexes in mask 0 are changed.
 * The order of calls matters for the images: startRun comes first, then the survey of the base
 * layer stores its codes in shared state, and only then can the tree layer be rewritten. The
 * attribute records need no survey.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "task_fixture.h"
#include "mapfile/attribute_record.h"
#include "mapfile/image_code.h"
#include "mapfile/page_sets.h"
#include "mapfile/section_types.h"
#include "mapgen/map_generator.h"

namespace rutmire::tasks {
namespace {

using mapfile::AttributeLayer;
using mapfile::ImageCode;
using mapfile::ImageLayer;
using mapfile::makeImageCode;
using testing::payloadOf;
using testing::TaskFixture;
namespace Section = mapfile::SectionType;

// Bundles a fixture and a task for one test. The codes read by survey and their validity flag stay
// in the fixture's shared state, so several runs on one Morass behave like several maps handled in
// a row.
struct Morass {
    // Starts with every mask empty, so a hex is changed only if the test marks it.
    Morass() { fixture.selectNone(); }
    void startRun()
    {
        auto ctx = fixture.context();
        // The qualifier is needed: inside this class a plain startRun would find the member
        // function instead of the one in the namespace.
        tasks::startRun(*task, ctx);
    }
    // Returns what the task reports: true if the base layer was taken in, false if it was too
    // short.
    bool survey(int32_t type, std::vector<uint8_t>& bytes)
    {
        auto ctx = fixture.context();
        return task->survey(ctx, type, payloadOf(bytes));
    }
    SectionOutcome rewrite(int32_t type, std::vector<uint8_t>& bytes)
    {
        auto ctx = fixture.context();
        Payload payload = payloadOf(bytes);
        return task->rewrite(ctx, type, payload);
    }

    TaskFixture fixture;
    std::unique_ptr<TerrainTask> task = makeMorassifier();
};

// A record with Mud (or not) and the given cover height; byte 3 as given.
void setSwampAttributes(AttributeLayer& layer, int hex, bool mud, int16_t coverHeight, uint8_t byte3)
{
    // Bytes 1 and 3 are assigned whole, which clears any other flags in them. The cover height is
    // a signed 16-bit number in bytes 6 and 7.
    uint8_t* r = layer.record(hex).bytes();
    r[1] = mud ? mapfile::Attr::Mud : 0;
    r[3] = byte3;
    mapfile::writeInt16(r + 6, coverHeight);
}

// Pages 5, 16 and 57 count as swamp, and their direct neighbours 56 and 58 do not. The page is
// kept in one byte, so page 261 becomes 261 - 256 = 5 and is copied too. A code with 255 in its
// high byte holds no image and must be turned down before its page is looked at.
TEST(Morassifier, CopiesBaseImagesOfSwampPagesToTreeHeight)
{
    struct Case {
        const char* what;
        ImageCode base;
        bool copied;
    };
    const Case cases[] = {
        {"page 5", makeImageCode(5, 0), true},
        {"page 16", makeImageCode(16, 249), true},
        {"page 57", makeImageCode(57, 17), true},
        {"page 261 wraps to page 5", ImageCode{0xE2, 0xFE}, true},
        {"page 56", makeImageCode(56, 3), false},
        {"page 58", makeImageCode(58, 3), false},
        {"0xFFFF (page 6)", mapfile::NoImage, false},
        {"0xFF00 holds no image though its page byte is 5", ImageCode{0x00, 0xFF}, false},
        {"summer ground", makeImageCode(0, 5), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Morass m;
        // Grouping and Strict of another task leave the choice to mask 0.
        m.fixture.options.grouping = 4;
        m.fixture.options.strict = true;
        // Fills the other masks completely. Together with the base layer below, where nearly every
        // hex has a swamp image, a task that read another mask would change the whole tree layer.
        for (int mask = 1; mask < hexgrid::MaskCount; ++mask)
            m.fixture.selectAll(mask);
        m.fixture.selectOnly(0, {500, 502});
        std::vector<uint8_t> base = mapgen::blankImageLayer(makeImageCode(5, 1));
        ImageLayer(base.data()).setCode(500, c.base);
        ImageLayer(base.data()).setCode(501, c.base); // unselected
        // Hex 502 is marked but has an image of page 2, so being marked is not enough for a copy.
        ImageLayer(base.data()).setCode(502, makeImageCode(2, 0));
        m.startRun();
        ASSERT_TRUE(m.survey(Section::BaseLayer, base));
        EXPECT_TRUE(m.fixture.shared->baseCodesValid);

        std::vector<uint8_t> trees = mapgen::blankImageLayer();
        ImageLayer layer(trees.data());
        // Hex 500 already has a tree image, which shows that a copy replaces what is there. In the
        // other cases that image has to stay.
        layer.setCode(500, makeImageCode(9, 3));
        std::vector<uint8_t> expected = trees;
        if (c.copied)
            ImageLayer(expected.data()).setCode(500, c.base);

        EXPECT_EQ(m.rewrite(Section::TreeLayer, trees), c.copied ? SectionOutcome::Changed : SectionOutcome::Untouched);
        EXPECT_EQ(trees, expected);
    }
}

// The walls are the bits 0x05, added to byte 3 with the other bits kept: 0x02 becomes 0x07. The
// cover height must be strictly below 0; with 0 the hex is plain mud and stays as it is.
TEST(Morassifier, WallsHexesWithMudAndANegativeCoverHeight)
{
    struct Case {
        const char* what;
        bool mud;
        int16_t coverHeight;
        uint8_t byte3;
        bool selected;
        uint8_t byte3After;
    };
    const Case cases[] = {
        {"mud, cover -1", true, -1, 0x00, true, 0x05},
        {"mud, cover -32768", true, -32768, 0x00, true, 0x05},
        {"mud, cover 0 is plain mud", true, 0, 0x00, true, 0x00},
        {"mud, cover 8", true, 8, 0x00, true, 0x00},
        {"cover -5 without mud", false, -5, 0x00, true, 0x00},
        {"trail bit stays", true, -3, 0x02, true, 0x07},
        {"walls already there", true, -3, 0x05, true, 0x05},
        {"not in mask 0", true, -1, 0x00, false, 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Morass m;
        for (int mask = 1; mask < hexgrid::MaskCount; ++mask)
            m.fixture.selectAll(mask);
        if (c.selected)
            m.fixture.selectOnly(0, {777});
        std::vector<uint8_t> records = mapgen::blankAttributeLayer();
        AttributeLayer layer(records.data());
        setSwampAttributes(layer, 777, c.mud, c.coverHeight, c.byte3);
        uint8_t* r = layer.record(777).bytes();
        r[0] = 0x84;
        r[2] = 0x11;
        // Gives the other bytes distinct nonzero values so that a write outside byte 3 shows up.
        // Bytes 6 and 7 are skipped because they hold the cover height under test.
        for (int b = 4; b < 20; ++b)
            if (b != 6 && b != 7)
                r[b] = static_cast<uint8_t>(0x30 + b);
        std::vector<uint8_t> expected = records;
        expected[20 * 777 + 3] = c.byte3After;
        // Does not ask whether byte 3 really changes: a matching record that already has its walls
        // is written again and reported as Changed.
        const bool writes = c.selected && c.mud && c.coverHeight < 0;

        m.startRun();
        EXPECT_EQ(m.rewrite(Section::AttributeRecords, records),
                  writes ? SectionOutcome::Changed : SectionOutcome::Untouched);
        EXPECT_EQ(records, expected);
    }
}

// The two tests for swamp must not feed each other: a swamp image alone brings no walls, and
// swampy attributes alone bring no tree image.
TEST(Morassifier, EachRecognitionBringsOnlyItsOwnChange)
{
    // Hex 100 is swamp by both tests, 101 by its base image only, 102 by its
    // attributes only, 103 by neither. All four are in mask 0.
    Morass m;
    m.fixture.selectOnly(0, {100, 101, 102, 103});
    std::vector<uint8_t> base = mapgen::blankImageLayer(makeImageCode(0, 2));
    ImageLayer(base.data()).setCode(100, makeImageCode(16, 40));
    ImageLayer(base.data()).setCode(101, makeImageCode(57, 41));
    std::vector<uint8_t> records = mapgen::blankAttributeLayer();
    AttributeLayer layer(records.data());
    setSwampAttributes(layer, 100, true, -2, 0);
    setSwampAttributes(layer, 102, true, -2, 0);
    std::vector<uint8_t> trees = mapgen::blankImageLayer();
    for (const int h : {100, 101, 102, 103})
        ImageLayer(trees.data()).setCode(h, makeImageCode(9, 5));

    m.startRun();
    ASSERT_TRUE(m.survey(Section::BaseLayer, base));
    ASSERT_EQ(m.rewrite(Section::TreeLayer, trees), SectionOutcome::Changed);
    ASSERT_EQ(m.rewrite(Section::AttributeRecords, records), SectionOutcome::Changed);

    const ImageLayer after(trees.data());
    EXPECT_EQ(after.code(100), makeImageCode(16, 40));
    EXPECT_EQ(after.code(101), makeImageCode(57, 41));
    EXPECT_EQ(after.code(102), makeImageCode(9, 5));
    EXPECT_EQ(after.code(103), makeImageCode(9, 5));
    // The layer object points straight into records, so it shows the rewritten bytes. That holds
    // only while the vector is not resized.
    EXPECT_EQ(layer.record(100).byte(3), mapfile::Attr::BocageAndWall);
    EXPECT_EQ(layer.record(101).byte(3), 0);
    EXPECT_EQ(layer.record(102).byte(3), mapfile::Attr::BocageAndWall);
    EXPECT_EQ(layer.record(103).byte(3), 0);
}

// The codes of an earlier survey remain in memory, so a flag has to say whether they belong to the
// present run. startRun must withdraw it, or the second map here would get the first map's swamp.
TEST(Morassifier, AMapWithoutABaseLayerCopiesNoImageFromAnEarlierMap)
{
    Morass m;
    m.fixture.selectAll(0);
    std::vector<uint8_t> swamp = mapgen::blankImageLayer(makeImageCode(5, 0));
    m.startRun();
    ASSERT_TRUE(m.survey(Section::BaseLayer, swamp));
    std::vector<uint8_t> trees = mapgen::blankImageLayer();
    ASSERT_EQ(m.rewrite(Section::TreeLayer, trees), SectionOutcome::Changed);

    // The next run's map has no base layer; the codes of the last map stand
    // in the shared arrays but are not this map's.
    m.startRun();
    trees = mapgen::blankImageLayer();
    EXPECT_EQ(m.rewrite(Section::TreeLayer, trees), SectionOutcome::Untouched);
    EXPECT_EQ(trees, mapgen::blankImageLayer());

    // A base layer too short to survey gives none either.
    std::vector<uint8_t> shortBase(47999, 0);
    // A base layer needs 24000 codes of two bytes, 48000 in all; this one is a single byte short.
    // The survey refuses it and the flag stays false.
    m.startRun();
    EXPECT_FALSE(m.survey(Section::BaseLayer, shortBase));
    EXPECT_FALSE(m.fixture.shared->baseCodesValid);
    EXPECT_EQ(m.rewrite(Section::TreeLayer, trees), SectionOutcome::Untouched);
}

// A section may be longer than its 48000 bytes of codes. The task has to work up to the last hex,
// 23999, and leave the five bytes behind it alone.
TEST(Morassifier, KeepsBytesPastTheLayout)
{
    Morass m;
    m.fixture.selectAll(0);
    std::vector<uint8_t> swamp = mapgen::blankImageLayer(makeImageCode(5, 0));
    m.startRun();
    ASSERT_TRUE(m.survey(Section::BaseLayer, swamp));

    std::vector<uint8_t> trees = mapgen::blankImageLayer();
    trees.resize(48005, 0xAB);
    EXPECT_EQ(m.rewrite(Section::TreeLayer, trees), SectionOutcome::Changed);
    EXPECT_EQ(ImageLayer(trees.data()).code(23999), makeImageCode(5, 0));
    for (size_t i = 48000; i < trees.size(); ++i)
        ASSERT_EQ(trees[i], 0xAB);
}

// Compares a whole generated map with rules worked out afresh from the untouched copies. Marking
// every hex of mask 0 stands for a chance of 100.
TEST(Morassifier, ChangesEverySwampHexOfAGeneratedMapAtChanceHundred)
{
    mapgen::MapGenOptions options;
    options.seed = 5;
    const mapgen::GeneratedMap map = mapgen::GenerateMapSections(options);
    // The sections are copied because the rewrite works in place and the map is const.
    std::vector<uint8_t> base = map.find(Section::BaseLayer)->payload;
    std::vector<uint8_t> trees = map.find(Section::TreeLayer)->payload;
    std::vector<uint8_t> records = map.find(Section::AttributeRecords)->payload;
    const std::vector<uint8_t> treesBefore = trees;
    const std::vector<uint8_t> recordsBefore = records;

    Morass m;
    m.fixture.selectAll(0);
    m.startRun();
    ASSERT_TRUE(m.survey(Section::BaseLayer, base));
    ASSERT_EQ(m.rewrite(Section::TreeLayer, trees), SectionOutcome::Changed);
    ASSERT_EQ(m.rewrite(Section::AttributeRecords, records), SectionOutcome::Changed);

    const ImageLayer baseLayer(base.data());
    int swampImages = 0;
    int walled = 0;
    for (int h = 0; h < 24000; ++h) {
        const ImageCode code = baseLayer.code(h);
        // The check for a missing image has to come along with the page test, since code 0xFF00
        // would otherwise pass as page 5.
        const bool swampImage =
            !mapfile::isNoImage(code) && mapfile::isMember(mapfile::ImagePage(code), mapfile::SwampPages);
        const ImageCode expected = swampImage ? code : ImageCode{treesBefore[2 * h], treesBefore[2 * h + 1]};
        ASSERT_EQ(ImageLayer(trees.data()).code(h), expected) << "hex " << h;
        swampImages += swampImage;

        const uint8_t* was = recordsBefore.data() + 20 * h;
        const uint8_t* now = records.data() + 20 * h;
        const bool swampRecord = (was[1] & mapfile::Attr::Mud) && mapfile::readInt16(was + 6) < 0;
        // Looks at all 20 bytes of each record, so a change to any byte but the third, or to a
        // record that is not swamp, fails the test.
        for (int b = 0; b < 20; ++b) {
            const uint8_t want = (b == 3 && swampRecord) ? static_cast<uint8_t>(was[3] | 0x05) : was[b];
            ASSERT_EQ(now[b], want) << "hex " << h << " byte " << b;
        }
        walled += swampRecord;
    }
    // Both counts must be above 0, or the comparison would have passed on a map without any swamp.
    EXPECT_GT(swampImages, 0);
    EXPECT_GT(walled, 0);
}

} // namespace
} // namespace rutmire::tasks
