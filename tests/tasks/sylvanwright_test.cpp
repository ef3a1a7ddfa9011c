/*
 * Tests the task that makeSylvanwright returns, which adds, removes and retypes trees, on payloads
 * held in memory. A test sets options and masks on the fixture, calls startRun, survey and rewrite
 * as far as its case needs them, and then compares outcomes, bytes and random draws. Between those
 * calls the task keeps which hexes were surveyed clear, while the theatre and the random source
 * live in the fixture. Adding trees therefore needs the attribute records surveyed before the
 * rewrite. Several tests replay a copy of the random source, so the number and order of draws are
 * fixed here too.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "task_fixture.h"
#include "mapfile/attribute_record.h"
#include "mapfile/climate.h"
#include "mapfile/image_code.h"
#include "mapfile/section_types.h"
#include "mapgen/map_generator.h"
#include "tasks/theatre.h"

namespace rutmire::tasks {
namespace {

using mapfile::AttributeLayer;
using mapfile::ImageCode;
using mapfile::ImageLayer;
using mapfile::makeImageCode;
using testing::payloadOf;
using testing::TaskFixture;
namespace Section = mapfile::SectionType;

// Values for options.prefer, which is a plain int. NoListSelection, from the included headers,
// stands beside them in one case below and is expected to give the same shares as Coniferous.
constexpr int Coniferous = 0;
constexpr int Deciduous = 1;
constexpr int DontCare = 2;

// The images of each tree class, listed by class: summer (page 9) has classes
// of 7, 5, 9, 3 and 12 images, winter (page 30) classes 0, 2, 4 of 11, 9, 16.
const std::vector<std::vector<int>> SummerImagesByClass{
    {6, 8, 22, 23, 24, 25, 34},
    {16, 17, 19, 20, 29},
    {2, 18, 27, 28, 30, 31, 32, 33, 35},
    {7, 13, 21},
    {0, 1, 3, 4, 5, 9, 10, 11, 12, 14, 15, 26},
};
const std::vector<std::vector<int>> WinterImagesByClass{
    {6, 7, 8, 9, 10, 12, 20, 22, 23, 24, 25},
    {},
    {4, 11, 15, 17, 21, 28, 31, 32, 34},
    {},
    {0, 1, 2, 3, 5, 13, 14, 16, 18, 19, 26, 27, 29, 30, 33, 35},
};

// Finds the class by searching the page's lists. They are disjoint and together hold 0 to 35 once
// each, so the first hit is the only one, and -1 means an index outside that range, such as 40.
int classOf(int page, int index)
{
    // Any page but 9 is looked up in the winter lists, so callers must pass 9 or 30 for the answer
    // to mean anything.
    const auto& byClass = page == 9 ? SummerImagesByClass : WinterImagesByClass;
    for (int k = 0; k < 5; ++k)
        for (const int i : byClass[k])
            if (i == index)
                return k;
    return -1;
}

// One task and its fixture, set so that nothing is added, removed or retyped until a test asks for
// it. The task lives as long as this object, so what survey learns is still there for rewrite, and
// a second startRun works on the same task. Chance and density keep their defaults here; tests
// that depend on them set them.
struct Sylvan {
    Sylvan()
    {
        fixture.options.treeAdd = false;
        fixture.options.treeRemove = false;
        fixture.options.hazardous = false;
        fixture.options.impassable = false;
        fixture.options.treeDensity = false;
        fixture.options.prefer = DontCare;
        // At grouping 1 trees are added under mask 0. Removal uses mask 1 when treeAdd is set and
        // mask 0 when it is not.
        fixture.options.grouping = 1;
        fixture.selectNone();
    }
    TaskContext context() { return fixture.context(); }
    void startRun()
    {
        auto ctx = context();
        // The qualifier is needed: inside this struct the member startRun hides the namespace
        // function of the same name.
        tasks::startRun(*task, ctx);
    }
    bool survey(int32_t type, std::vector<uint8_t>& bytes)
    {
        auto ctx = context();
        return task->survey(ctx, type, payloadOf(bytes));
    }
    // Edits the bytes in place, through a payload that points into the vector. The draws made
    // inside move fixture.random, which is what lets a test check them afterwards.
    SectionOutcome rewrite(int32_t type, std::vector<uint8_t>& bytes)
    {
        auto ctx = context();
        Payload payload = payloadOf(bytes);
        return task->rewrite(ctx, type, payload);
    }

    TaskFixture fixture;
    std::unique_ptr<TerrainTask> task = makeSylvanwright();
};

// Whether the fixture's random source stands where `reference` does.
bool drawsMatch(hexgrid::RandomSource& source, hexgrid::RandomSource reference)
{
    // Both sides give up one value. The reference is a copy, but the source under test is
    // advanced, so this check belongs after the last use of the fixture's stream.
    return source.next64() == reference.next64();
}

// Fills a layer with trees, lets the task retype them, and compares the share of each class with
// the table. Only retyping is at work, because adding and removing are off and the masks are
// empty.
TEST(Sylvanwright, RetypesEveryTreeImageToTheClassSharesOfChanceAndPreference)
{
    // Shares of classes 0..4 over the whole map.
    struct Case {
        int page;
        int chance;
        int prefer;
        std::array<double, 5> shares;
    };
    // On page 9 Coniferous gives Chance percent of the trees to classes 0, 1 and 2 as 1/2, 1/3 and
    // 1/6, and the rest to class 4. At 25 that makes 0.125, 0.083, 0.042 and 0.75. At 0 the whole
    // map splits 1/3 to class 3 and 2/3 to class 4. Deciduous mirrors this, class k taking the
    // share of 4 - k. Page 30 has no images in classes 1 and 3, so its minority part splits 2/3 to
    // 1/3 between the two classes left.
    const Case cases[] = {
        {9, 0, Coniferous, {0, 0, 0, 1.0 / 3, 2.0 / 3}},
        {9, 25, Coniferous, {0.125, 0.25 / 3, 0.25 / 6, 0, 0.75}},
        {9, 100, Coniferous, {0.5, 1.0 / 3, 1.0 / 6, 0, 0}},
        {9, 0, Deciduous, {2.0 / 3, 1.0 / 3, 0, 0, 0}},
        {9, 25, Deciduous, {0.75, 0, 0.25 / 6, 0.25 / 3, 0.125}},
        {9, 100, Deciduous, {0, 0, 1.0 / 6, 1.0 / 3, 0.5}},
        {9, 25, NoListSelection, {0.125, 0.25 / 3, 0.25 / 6, 0, 0.75}},
        {30, 0, Coniferous, {0, 0, 0, 0, 1}},
        {30, 25, Coniferous, {0.25 / 1.5, 0, 0.25 / 3, 0, 0.75}},
        {30, 100, Coniferous, {2.0 / 3, 0, 1.0 / 3, 0, 0}},
        {30, 0, Deciduous, {1, 0, 0, 0, 0}},
        {30, 25, Deciduous, {0.75, 0, 0.25 / 3, 0, 0.25 / 1.5}},
        {30, 100, Deciduous, {0, 0, 1.0 / 3, 0, 2.0 / 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("page " + std::to_string(c.page) + ", chance " + std::to_string(c.chance) + ", prefer " +
                     std::to_string(c.prefer));
        Sylvan s;
        s.fixture.options.chance = c.chance;
        s.fixture.options.prefer = c.prefer;
        std::vector<uint8_t> trees = mapgen::blankImageLayer();
        ImageLayer layer(trees.data());
        // Every index of the page, and now and then one past the drawn range.
        for (int h = 0; h < 24000; ++h)
            layer.setCode(h, makeImageCode(c.page, h % 50 == 7 ? 40 : h % 36));

        ASSERT_EQ(s.rewrite(Section::TreeLayer, trees), SectionOutcome::Changed);

        std::array<int, 5> counts{};
        for (int h = 0; h < 24000; ++h) {
            ASSERT_EQ(layer.page(h), c.page) << "hex " << h;
            const int k = classOf(c.page, layer.index(h));
            ASSERT_GE(k, 0) << "hex " << h << " index " << layer.index(h);
            // A share of zero is checked exactly, hex by hex, since the tolerance below would let
            // a few hundred stray trees through.
            ASSERT_GT(c.shares[k], 0.0) << "hex " << h << " took class " << k;
            ++counts[k];
        }
        for (int k = 0; k < 5; ++k)
            EXPECT_NEAR(counts[k] / 24000.0, c.shares[k], 0.015) << "class " << k;
    }
}

// Separates drawing from retyping: with a preference set, an image on a page that is not retyped
// still uses up one real, while an empty hex uses none. Dropping or adding a draw would shift the
// result for the trees that come after.
TEST(Sylvanwright, DrawsOneRealPerImageAndRetypesOnlySummerAndWinterPages)
{
    struct Case {
        const char* what;
        int prefer;
        ImageCode first;   // hex 0
        int imagesPresent; // RandomReal draws for an untouched layer
    };
    const Case cases[] = {
        {"Don't care draws nothing", DontCare, makeImageCode(9, 3), 0},
        {"page 31 is not retyped but draws", Coniferous, makeImageCode(31, 3), 24000},
        {"page 50 is not retyped but draws", Deciduous, makeImageCode(50, 0), 24000},
        {"no image draws nothing", Coniferous, mapfile::NoImage, 0},
        {"a half-empty code is no image", Coniferous, ImageCode{255, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sylvan s;
        s.fixture.options.prefer = c.prefer;
        s.fixture.options.chance = 50;
        std::vector<uint8_t> trees = mapgen::blankImageLayer(c.first);
        const std::vector<uint8_t> before = trees;
        // Copied before the rewrite, so that it can be moved on by the expected number of draws
        // and compared with the source the task used.
        hexgrid::RandomSource reference = s.fixture.random;

        EXPECT_EQ(s.rewrite(Section::TreeLayer, trees), SectionOutcome::Untouched);
        EXPECT_EQ(trees, before);
        for (int i = 0; i < c.imagesPresent; ++i)
            reference.RandomReal();
        EXPECT_TRUE(drawsMatch(s.fixture.random, reference));
    }
}

// Puts a page 31 image, or nothing, in hex 0 and a summer tree in hex 1. The tree's new index then
// shows whether hex 0 took its draw first.
TEST(Sylvanwright, APage31ImageTakesTheDrawBeforeTheNextSummerTree)
{
    // The index draws of the class loop can bring two streams back in step,
    // so a single seed may hide a missing draw; twenty seeds do not.
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        for (const bool page31First : {true, false}) {
            SCOPED_TRACE(std::string(page31First ? "page 31 image first" : "no image first") + ", seed " +
                         std::to_string(seed));
            Sylvan s;
            s.fixture.random.reseed(seed);
            s.fixture.options.prefer = Coniferous;
            s.fixture.options.chance = 0;
            std::vector<uint8_t> trees = mapgen::blankImageLayer();
            ImageLayer layer(trees.data());
            if (page31First)
                layer.setCode(0, makeImageCode(31, 12));
            layer.setCode(1, makeImageCode(9, 0));

            // At Chance 0 a summer tree becomes class 3 when r <= 1/3, else 4; its
            // index is drawn until it names an image of that class.
            hexgrid::RandomSource reference = s.fixture.random;
            if (page31First)
                reference.RandomReal();
            // For example, a real of 0.2 asks for class 3, whose images are 7, 13 and 21. An index
            // draw of 5 is then rejected and a draw of 13 is kept. The rejected draws count too,
            // so the loop must repeat the task's calls exactly.
            const int wanted = reference.RandomReal() <= 1.0 / 3 ? 3 : 4;
            int index = reference.RandomInt(36);
            while (classOf(9, index) != wanted)
                index = reference.RandomInt(36);

            EXPECT_EQ(s.rewrite(Section::TreeLayer, trees), SectionOutcome::Changed);
            EXPECT_EQ(layer.code(1), makeImageCode(9, index));
            EXPECT_EQ(layer.code(0), page31First ? makeImageCode(31, 12) : mapfile::NoImage);
            EXPECT_TRUE(drawsMatch(s.fixture.random, reference));
        }
    }
}

// A record layer with hex 10 wooded, hex 11 a road hex and the rest clear.
std::vector<uint8_t> recordsWithWoodAndRoad()
{
    std::vector<uint8_t> records = mapgen::blankAttributeLayer();
    AttributeLayer layer(records.data());
    layer.record(10).setTrees();
    // Written straight into byte 0, which leaves the hex neither clear nor wooded. Adding and
    // removing must both pass it by.
    layer.record(11).bytes()[0] = mapfile::Attr::SecondaryRoad;
    return records;
}

// Follows an added tree through both sections: the tree layer gets an image on the theatre's page,
// and the attribute record gets its tree bytes. Prefer stays at DontCare, so the image already in
// hex 10 is not retyped and takes no draw.
TEST(Sylvanwright, AddsTreesOnTheTheatresPageToSelectedClearHexes)
{
    struct Case {
        std::optional<mapfile::Climate> theatre; // none: never detected
        int page;
    };
    const Case cases[] = {
        {mapfile::Climate::Summer, 9},  {mapfile::Climate::Rough, 9},   {std::nullopt, 9},
        {mapfile::Climate::Winter, 30}, {mapfile::Climate::Desert, 31}, {mapfile::Climate::Jungle, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("theatre \"") + std::string(c.theatre ? mapfile::climateName(*c.theatre) : "") + "\"");
        Sylvan s;
        s.fixture.options.treeAdd = true;
        s.fixture.options.grouping = 1; // add mask 0
        // Set by hand in place of a base layer survey. It has to survive startRun, since the pages
        // expected below depend on it.
        s.fixture.shared->theatre.theatre = c.theatre;
        s.startRun();
        std::vector<uint8_t> records = recordsWithWoodAndRoad();
        AttributeLayer(records.data()).record(12).bytes()[7] = 0x80; // a clear hex may hold a cover height
        // The clear hexes are learned here, so this must come before the tree layer is rewritten.
        // The image layer alone does not tell clear ground from a road.
        ASSERT_TRUE(s.survey(Section::AttributeRecords, records));
        // Hexes 10 and 11 are not clear; 12 and 13 are, 13 holding a smoke-like
        // image that a new tree replaces; 14 is clear but unselected.
        s.fixture.selectOnly(0, {10, 11, 12, 13});
        std::vector<uint8_t> trees = mapgen::blankImageLayer();
        ImageLayer layer(trees.data());
        layer.setCode(10, makeImageCode(9, 4));
        layer.setCode(13, makeImageCode(50, 1));

        // One index drawn per added tree, in hex order.
        hexgrid::RandomSource reference = s.fixture.random;
        std::vector<uint8_t> expected = trees;
        // The draw for hex 12 must stay ahead of the one for hex 13; swapping these two lines
        // would swap the expected indexes.
        ImageLayer(expected.data()).setCode(12, makeImageCode(c.page, reference.RandomInt(36)));
        ImageLayer(expected.data()).setCode(13, makeImageCode(c.page, reference.RandomInt(36)));
        ASSERT_EQ(s.rewrite(Section::TreeLayer, trees), SectionOutcome::Changed);
        EXPECT_EQ(trees, expected) << "only hexes 12 and 13 change";
        EXPECT_TRUE(drawsMatch(s.fixture.random, reference));

        const std::vector<uint8_t> recordsBefore = records;
        ASSERT_EQ(s.rewrite(Section::AttributeRecords, records), SectionOutcome::Changed);
        for (int h = 0; h < 24000; ++h) {
            const bool added = h == 12 || h == 13;
            for (int b = 0; b < 20; ++b) {
                // A new tree sets its bit in byte 0, puts 8 in byte 6 and a density of 30 in byte
                // 8. The other bytes stay, including the 0x80 in byte 7 of hex 12.
                uint8_t expected = recordsBefore[20 * h + b];
                if (added && b == 0)
                    expected |= mapfile::Attr::Trees;
                if (added && b == 6)
                    expected = 8;
                if (added && b == 8)
                    expected = 30;
                ASSERT_EQ(records[20 * h + b], expected) << "hex " << h << " byte " << b;
            }
        }
    }
}

// Checks which mask governs removal and what removal clears. With treeAdd set, groupings 1, 2 and
// 4 use masks 1, 2 and 4; without it, grouping 1 uses mask 0 and grouping 3 uses mask 4.
TEST(Sylvanwright, RemovesTreesWithTheMaskTheAddOptionChooses)
{
    struct Case {
        bool treeAdd;
        int grouping;
        int removalMask;
    };
    const Case cases[] = {{true, 1, 1}, {true, 2, 2}, {true, 4, 4}, {false, 1, 0}, {false, 3, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE("add " + std::to_string(c.treeAdd) + ", grouping " + std::to_string(c.grouping));
        Sylvan s;
        s.fixture.options.treeRemove = true;
        s.fixture.options.treeAdd = c.treeAdd;
        s.fixture.options.grouping = c.grouping;
        // Wooded hexes 20 and 21; only 20 lies in the removal mask, 21 in every
        // other mask. Hex 22 holds a non-tree image in the removal mask.
        for (int m = 0; m < hexgrid::MaskCount; ++m)
            s.fixture.selectOnly(m, {21});
        // Replaces the contents of this one mask, so hex 21 drops out of it while staying in the
        // other five. Had the task consulted a wrong mask, hex 21 would lose its trees and hex 20
        // would keep them.
        s.fixture.selectOnly(c.removalMask, {20, 22});
        std::vector<uint8_t> records = mapgen::blankAttributeLayer();
        AttributeLayer layer(records.data());
        for (const int h : {20, 21}) {
            uint8_t* r = layer.record(h).bytes();
            r[0] = mapfile::Attr::Trees | mapfile::Attr::SecondaryRoad;
            r[2] = mapfile::Attr::Impassable;
            r[3] = mapfile::Attr::BocageAndWall;
            r[6] = 8;
            r[7] = 0x01;
            r[8] = 55;
        }
        s.startRun();
        ASSERT_TRUE(s.survey(Section::AttributeRecords, records));
        std::vector<uint8_t> trees = mapgen::blankImageLayer();
        ImageLayer images(trees.data());
        images.setCode(20, makeImageCode(9, 6));
        images.setCode(21, makeImageCode(30, 6));
        images.setCode(22, makeImageCode(44, 100));

        ASSERT_EQ(s.rewrite(Section::TreeLayer, trees), SectionOutcome::Changed);
        EXPECT_EQ(images.code(20), mapfile::NoImage);
        EXPECT_EQ(images.code(21), makeImageCode(30, 6));
        // The tree layer loses whatever image a selected hex holds, tree or not, although the
        // record of hex 22 was never wooded.
        EXPECT_EQ(images.code(22), mapfile::NoImage);

        std::vector<uint8_t> expected = records;
        // Hex 20 at 20 bytes a record starts at byte 400. Only the tree bit, byte 6 and the
        // density in byte 8 are cleared, so the road bit in byte 0 survives.
        uint8_t* removed = expected.data() + 20 * 20;
        removed[0] = mapfile::Attr::SecondaryRoad;
        removed[6] = 0;
        removed[8] = 0;
        ASSERT_EQ(s.rewrite(Section::AttributeRecords, records), SectionOutcome::Changed);
        EXPECT_EQ(records, expected) << "hex 20 keeps its walls, impassability and byte 7; hex 21 is untouched";
    }
}

// With all masks full, both steps reach the whole map. Removal must act only on woods that were
// there before the run, or it would take away the trees just added.
TEST(Sylvanwright, AddingAndRemovingOverEveryHexSwapsWoodsAndClearHexes)
{
    Sylvan s;
    s.fixture.options.treeAdd = true;
    s.fixture.options.treeRemove = true;
    for (int m = 0; m < hexgrid::MaskCount; ++m)
        s.fixture.selectAll(m);
    std::vector<uint8_t> records = recordsWithWoodAndRoad();
    s.startRun();
    ASSERT_TRUE(s.survey(Section::AttributeRecords, records));
    ASSERT_EQ(s.rewrite(Section::AttributeRecords, records), SectionOutcome::Changed);
    AttributeLayer layer(records.data());
    EXPECT_FALSE(layer.record(10).hasTrees());
    EXPECT_EQ(layer.record(10).treeDensity(), 0);
    EXPECT_EQ(layer.record(11).byte(0), mapfile::Attr::SecondaryRoad) << "neither clear nor wooded";
    // The first and last hexes are among those tried, so a loop that stops one short or starts one
    // late is caught.
    for (const int h : {0, 12, 23999}) {
        SCOPED_TRACE(h);
        EXPECT_TRUE(layer.record(h).hasTrees()) << "trees added in this run stay";
        EXPECT_EQ(layer.record(h).treeDensity(), 30);
        EXPECT_EQ(layer.record(h).byte(6), 8);
    }
}

// Grouping moves the masks for adding and removing trees but not these three: hazardous stays on
// mask 0, impassable on 1 and density on 2. Hex 33 lies only in masks 3 to 5 and would change if
// one of the three moved there.
TEST(Sylvanwright, HazardousImpassableAndDensityUseMasksZeroOneTwoAtEveryGrouping)
{
    for (int grouping = 1; grouping <= 4; ++grouping) {
        SCOPED_TRACE("grouping " + std::to_string(grouping));
        Sylvan s;
        s.fixture.options.grouping = grouping;
        s.fixture.options.hazardous = true;
        s.fixture.options.impassable = true;
        s.fixture.options.treeDensity = true;
        s.fixture.options.density = 40;
        s.fixture.options.treeAdd = true;
        // Wooded hexes 30, 31, 32, 33 lie in masks 0, 1, 2 and 3..5; hex 34 is
        // clear and gains trees; hex 35 is wooded, its density already 40.
        s.fixture.selectOnly(0, {30, 34});
        // Hex 34 is put in each mask, so it gains its tree at any grouping. It also lies in the
        // masks of the three other steps, which must still pass it by and leave its density at 30,
        // not 40.
        s.fixture.selectOnly(1, {31, 34});
        s.fixture.selectOnly(2, {32, 34, 35});
        for (int m = 3; m < hexgrid::MaskCount; ++m)
            s.fixture.selectOnly(m, {33, 34});
        std::vector<uint8_t> records = mapgen::blankAttributeLayer();
        AttributeLayer layer(records.data());
        for (const int h : {30, 31, 32, 33, 35}) {
            layer.record(h).setTrees();
            layer.record(h).setTreeDensity(h == 35 ? 40 : 70);
        }
        s.startRun();
        ASSERT_TRUE(s.survey(Section::AttributeRecords, records));
        ASSERT_EQ(s.rewrite(Section::AttributeRecords, records), SectionOutcome::Changed);

        EXPECT_EQ(layer.record(30).byte(3), mapfile::Attr::BocageAndWall);
        EXPECT_EQ(layer.record(30).byte(2), 0);
        EXPECT_EQ(layer.record(31).byte(2), mapfile::Attr::Impassable);
        EXPECT_EQ(layer.record(31).byte(3), 0);
        EXPECT_EQ(layer.record(32).treeDensity(), 40);
        EXPECT_EQ(layer.record(31).treeDensity(), 70);
        // The OR of the two bytes is zero only when both are, so one check covers the hazardous
        // and impassable marks.
        EXPECT_EQ(layer.record(33).byte(2) | layer.record(33).byte(3), 0);
        EXPECT_EQ(layer.record(33).treeDensity(), 70);
        // A tree added in this run is neither hazardous nor impassable.
        EXPECT_TRUE(layer.record(34).hasTrees());
        EXPECT_EQ(layer.record(34).byte(2) | layer.record(34).byte(3), 0);
        EXPECT_EQ(layer.record(34).treeDensity(), 30);
    }

    // Writing the density a hex already has still changes the section.
    Sylvan s;
    s.fixture.options.treeDensity = true;
    s.fixture.options.density = 40;
    s.fixture.selectOnly(2, {35});
    std::vector<uint8_t> records = mapgen::blankAttributeLayer();
    AttributeLayer(records.data()).record(35).setTrees();
    AttributeLayer(records.data()).record(35).setTreeDensity(40);
    const std::vector<uint8_t> before = records;
    s.startRun();
    // The outcome reports that a selected wooded hex was written, not that its bytes differ. No
    // survey is needed, since trees already present are read from the records being rewritten.
    EXPECT_EQ(s.rewrite(Section::AttributeRecords, records), SectionOutcome::Changed);
    EXPECT_EQ(records, before);
}

// The layouts end at 24000 hexes of 2 bytes, or 48000, and of 20 bytes, or 480000. Bytes beyond
// that must come through as they were, and a longer payload is still accepted.
TEST(Sylvanwright, KeepsBytesPastTheLayout)
{
    Sylvan s;
    s.fixture.options.treeAdd = true;
    s.fixture.options.treeRemove = true;
    s.fixture.options.hazardous = true;
    s.fixture.options.prefer = Coniferous;
    for (int m = 0; m < hexgrid::MaskCount; ++m)
        s.fixture.selectAll(m);
    s.startRun();

    // No hex surveyed clear: a full layer gains no tree.
    std::vector<uint8_t> trees = mapgen::blankImageLayer();
    trees.resize(48010, 0xAB);
    EXPECT_EQ(s.rewrite(Section::TreeLayer, trees), SectionOutcome::Untouched);
    std::vector<uint8_t> records = mapgen::blankAttributeLayer();
    // The seven extra bytes carry the tree bit, so a step that read past the last record would
    // take them for woods and report a change.
    records.resize(480007, mapfile::Attr::Trees);
    EXPECT_EQ(s.rewrite(Section::AttributeRecords, records), SectionOutcome::Untouched);
    for (size_t i = 48000; i < trees.size(); ++i)
        ASSERT_EQ(trees[i], 0xAB);
    for (size_t i = 480000; i < records.size(); ++i)
        ASSERT_EQ(records[i], mapfile::Attr::Trees);
}

// The tree-layer and record payloads of a generated map of one climate.
struct ClimateMap {
    std::vector<uint8_t> base;
    std::vector<uint8_t> trees;
    std::vector<uint8_t> records;
};

// The map is local to this call, so its payloads are handed back as copies. The pointers from find
// are used unchecked, which relies on the generator supplying all three sections.
ClimateMap climateMap(mapgen::Climate climate, uint64_t seed)
{
    mapgen::MapGenOptions options;
    options.climate = climate;
    options.seed = seed;
    const mapgen::GeneratedMap map = mapgen::GenerateMapSections(options);
    return {map.find(Section::BaseLayer)->payload, map.find(Section::TreeLayer)->payload,
            map.find(Section::AttributeRecords)->payload};
}

// Takes one task through four maps in a row. The theatre and the clear hexes must follow the
// current map, yet the theatre must stay when a run has no base layer to detect it from.
TEST(Sylvanwright, EachRunAddsTreesOfItsOwnMapsClimate)
{
    Sylvan s;
    s.fixture.options.treeAdd = true;
    s.fixture.selectAll(0);
    struct Run {
        mapgen::Climate climate;
        bool withBaseLayer;
        mapfile::Climate theatre; // the theatre the run works with
        int page;
    };
    const Run runs[] = {
        {mapgen::Climate::Winter, true, mapfile::Climate::Winter, 30},
        {mapgen::Climate::Desert, true, mapfile::Climate::Desert, 31},
        {mapgen::Climate::Summer, false, mapfile::Climate::Desert, 31}, // no base layer: the last climate stands
        {mapgen::Climate::Summer, true, mapfile::Climate::Summer, 9},
    };
    uint64_t seed = 11;
    for (const Run& run : runs) {
        SCOPED_TRACE(mapgen::climateName(run.climate));
        ClimateMap map = climateMap(run.climate, seed++);
        s.startRun();
        if (run.withBaseLayer) {
            ASSERT_TRUE(s.survey(Section::BaseLayer, map.base));
        }
        ASSERT_TRUE(s.survey(Section::AttributeRecords, map.records));
        EXPECT_EQ(s.fixture.shared->theatre.theatre, run.theatre);

        std::vector<uint8_t> before = map.trees;
        ASSERT_EQ(s.rewrite(Section::TreeLayer, map.trees), SectionOutcome::Changed);
        const ImageLayer oldTrees(before.data());
        const ImageLayer newTrees(map.trees.data());
        // The records are surveyed but not rewritten in this loop, so isClearHex still gives the
        // state the task saw.
        const AttributeLayer records(map.records.data());
        int added = 0;
        for (int h = 0; h < 24000; ++h) {
            if (records.record(h).isClearHex()) {
                ASSERT_EQ(newTrees.page(h), run.page) << "hex " << h;
                ASSERT_LT(newTrees.index(h), 36) << "hex " << h;
                ++added;
            } else {
                // A clear hex remembered from an earlier map would show here as a new image on
                // ground that is not clear on this one.
                ASSERT_EQ(newTrees.code(h), oldTrees.code(h)) << "hex " << h << " was not clear on this map";
            }
        }
        // Guards against a map with hardly any clear hexes, on which the checks above would pass
        // without testing much.
        EXPECT_GT(added, 1000);
    }

    // A program that has never detected a climate adds summer trees.
    Sylvan fresh;
    fresh.fixture.options.treeAdd = true;
    fresh.fixture.selectAll(0);
    ClimateMap map = climateMap(mapgen::Climate::Winter, 3);
    // The winter base layer is deliberately not surveyed and the shared theatre is still empty, so
    // page 9 comes from the fallback and not from the map.
    fresh.startRun();
    ASSERT_TRUE(fresh.survey(Section::AttributeRecords, map.records));
    ASSERT_EQ(fresh.rewrite(Section::TreeLayer, map.trees), SectionOutcome::Changed);
    const AttributeLayer records(map.records.data());
    for (int h = 0; h < 24000; ++h) {
        if (records.record(h).isClearHex()) {
            ASSERT_EQ(ImageLayer(map.trees.data()).page(h), 9) << "hex " << h;
        }
    }
}

} // namespace
} // namespace rutmire::tasks
