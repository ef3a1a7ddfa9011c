/*
 * Checks the task made by makeHazemaker, which edits smoke levels in the attribute records, smoke
 * images in a layer of their own, and one wind byte in the scenario section. The tests mark hexes
 * in numbered masks, build a section in memory, run one rewrite on it and compare the outcome and
 * the bytes with what a small model of the rules predicts. Model and task must walk the same
 * random sequence, so a copy of the fixture's generator is taken before the rewrite and drawn from
 * in the task's own order of steps and hexes. Comparing both generators afterwards proves that the
 * task made no extra draw.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "task_fixture.h"
#include "hexgrid/grid.h"
#include "hexgrid/random_source.h"
#include "mapfile/attribute_record.h"
#include "mapfile/image_code.h"
#include "mapfile/section_types.h"
#include "mapgen/map_generator.h"

namespace rutmire::tasks {
namespace {

using hexgrid::RandomSource;
using mapfile::ImageCode;
using mapfile::SectionType::AttributeRecords;
using mapfile::SectionType::Scenario;
using mapfile::SectionType::SmokeLayer;

// Attribute records are 20 bytes long and byte 9 holds the smoke level, so hex 500 has its level
// at offset 10009. The result is a reference into the vector: assigning to it edits the layer, and
// resizing the vector would leave it dangling.
uint8_t& smokeOf(std::vector<uint8_t>& layer, int hex) { return layer[20 * hex + 9]; }

// The three smoke switches in the order add, extra, remove. The tests fill it by position, so
// {false, false, true} means removal alone; reordering the fields would silently change what every
// case tests.
struct Smoke {
    bool add;
    bool extra;
    bool remove;
};

// Sets the smoke options only; the wind is left as the fixture has it. Grouping decides which
// masks the steps read, and with the default of 1 adding alone, or removing alone, reads mask 0.
void setOptions(testing::TaskFixture& fixture, Smoke smoke, int density, int grouping = 1)
{
    fixture.options.smokeAdd = smoke.add;
    fixture.options.smokeExtra = smoke.extra;
    fixture.options.smokeRemove = smoke.remove;
    fixture.options.density = density;
    fixture.options.grouping = grouping;
}

SectionOutcome rewrite(TerrainTask& task, testing::TaskFixture& fixture, int32_t type, std::vector<uint8_t>& bytes)
{
    // Context and payload are built afresh for each call, so whatever must last from one section
    // to the next has to live in the fixture or the task. The payload refers to the caller's
    // vector, which is why the tests can look for the result in bytes.
    auto context = fixture.context();
    auto payload = testing::payloadOf(bytes);
    return task.rewrite(context, type, payload);
}

// The level the game's smoke rules give, computed step by step in doubles.
int removed(int level, double r) { return level - static_cast<int>(std::trunc(level * r * r)); }
double weightOf(int qualifyingNeighbours)
{
    // A hex weighs 0.1428 by itself and as much again for each qualifying neighbour. With all six
    // the sum is about 0.9996, just under 1, and that gap is what keeps a rising level from
    // reaching 100. The loop adds step by step because a product could round differently in the
    // last bit and tip a truncated result.
    double w = 0.1428;
    for (int k = 0; k < qualifyingNeighbours; ++k)
        w += 0.1428;
    return w;
}
int raised(int level, double r, int qualifyingNeighbours, int density, double strength = 1.0)
{
    // The rise is a share of the distance to 100. From 0 with no neighbour, r = 0.1 and density
    // 100 it is 100 * 0.99 * 0.1428 = 14.1, truncated to 14. Above 100 the distance is negative
    // and the level sinks: from 101 the change is smaller than 1 and truncates to 0, so 101 stays.
    // A strength of 0.5 models the Extra step.
    const double rise = (100 - level) * (1 - r * r) * weightOf(qualifyingNeighbours) * density / 100 * strength;
    return level + static_cast<int>(std::trunc(rise));
}

// A seed whose first random real is below `limit`, found by drawing.
uint64_t seedWithFirstRealBelow(double limit)
{
    // The search starts at seed 1 and goes up, so a given limit yields the same seed on every run.
    // It has no upper end and relies on some seed meeting the limit.
    for (uint64_t seed = 1;; ++seed) {
        RandomSource probe(seed);
        if (probe.RandomReal() < limit)
            return seed;
    }
}

// True when `used` has drawn exactly `draws` more numbers than `start`.
bool drewExactly(RandomSource used, RandomSource start, int draws)
{
    // Both generators come in by value, so drawing here leaves the caller's generators where they
    // were.
    for (int k = 0; k < draws; ++k)
        start.next64();
    // Equal next numbers stand for equal positions in the sequence; the state itself is not
    // compared.
    return used.next64() == start.next64();
}

// Hex 12101 stands in the odd column 101 of row 50.
constexpr int Middle = 12101;
// Slot order is S, SE, NE, N, NW, SW. A row holds 240 hexes, so S is +240 and N is -240. In an odd
// column NE and NW lie in the hex's own row (+1 and -1), while SE and SW lie in the row below
// (+241 and +239).
constexpr std::array<int, 6> MiddleNeighbours = {12341, 12342, 12102, 11861, 12100, 12340};

// Density matters to removal only at 100, where a level is cleared outright. At any lower density,
// even 0, the level loses trunc(level * r * r): with r = 0.5 a level of 57 loses 14 and becomes
// 43.
TEST(Hazemaker, RemovalNeverClearsALevelBelowDensityHundred)
{
    struct Case {
        int level;
        int density;
    };
    // Level 1 below density 100 is the tightest case: r * r truncates to 0, so the byte keeps its
    // value, yet the section is still expected to come back as Changed.
    const Case cases[] = {{1, 99}, {2, 50}, {57, 0}, {100, 25}, {255, 99}, {1, 100}, {73, 100}, {255, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "level " << c.level << ", density " << c.density);
        testing::TaskFixture fixture;
        fixture.selectNone();
        fixture.selectOnly(0, {Middle, 500}); // hex 500 has no smoke: no draw for it
        setOptions(fixture, {false, false, true}, c.density);
        std::vector<uint8_t> bytes = mapgen::blankAttributeLayer();
        smokeOf(bytes, Middle) = static_cast<uint8_t>(c.level);
        smokeOf(bytes, 900) = 40; // smoky but not marked
        std::vector<uint8_t> expected = bytes;

        // Two copies with different jobs: copy is drawn from to predict the level, start stays put
        // so that the draws can be counted at the end. Both must be taken before the rewrite moves
        // the fixture's generator.
        RandomSource copy = fixture.random;
        const RandomSource start = fixture.random;
        const bool clears = c.density == 100;
        smokeOf(expected, Middle) = static_cast<uint8_t>(clears ? 0 : removed(c.level, copy.RandomReal()));

        auto task = makeHazemaker();
        EXPECT_EQ(rewrite(*task, fixture, AttributeRecords, bytes), SectionOutcome::Changed);
        EXPECT_EQ(bytes, expected);
        if (!clears) {
            EXPECT_GE(smokeOf(bytes, Middle), 1);
        }
        // Two hexes are marked but at most one draw is allowed. Clearing at density 100 needs no
        // random number, and neither does a marked hex without smoke.
        EXPECT_TRUE(drewExactly(fixture.random, start, clears ? 0 : 1));
    }
}

// Runs removal over a whole generated map with every hex marked, so that thousands of different
// draws meet many levels. Density 99 is the highest that still draws instead of clearing.
TEST(Hazemaker, RemovalOverManyDrawsKeepsEveryLevelAboveZero)
{
    const mapgen::GeneratedMap map = mapgen::GenerateMapSections(mapgen::SampleMapOptions());
    const std::vector<uint8_t>& before = map.find(AttributeRecords)->payload;
    testing::TaskFixture fixture;
    for (int m = 0; m < hexgrid::MaskCount; ++m)
        fixture.selectAll(m);
    setOptions(fixture, {false, false, true}, 99);
    std::vector<uint8_t> bytes = before;
    RandomSource copy = fixture.random;
    auto task = makeHazemaker();
    ASSERT_EQ(rewrite(*task, fixture, AttributeRecords, bytes), SectionOutcome::Changed);

    int smoky = 0;
    for (int h = 0; h < 24000; ++h) {
        const int was = before[20 * h + 9];
        // A hex without smoke must be skipped before the model draws. One draw too many here would
        // shift the prediction for every later hex.
        if (was == 0)
            continue;
        ++smoky;
        // The prediction also fixes the order: the task has to visit the hexes by rising number,
        // one draw for each smoky hex.
        ASSERT_EQ(bytes[20 * h + 9], removed(was, copy.RandomReal())) << "hex " << h;
        ASSERT_GE(bytes[20 * h + 9], 1) << "hex " << h;
    }
    ASSERT_GT(smoky, 0) << "the sample map should hold smoke";
    // By now copy has made one draw per smoky hex, so zero further draws means that both
    // generators stand at the same place.
    EXPECT_TRUE(drewExactly(fixture.random, copy, 0));
}

// Tests the Add step on a single marked hex. Where the expected level is given as a number, the
// seed is picked so that r is small and r * r cannot change the truncated result.
TEST(Hazemaker, AddSmokeRisesByTheNeighbourWeight)
{
    struct Case {
        const char* what;
        double firstRealBelow;
        int level;
        int density;
        int smokyNeighbours; // neighbours of Middle given level 100, in slot order
        int expected;        // 0 to compute from the draw
    };
    // With r below 0.05 the factor 1 - r * r is at least 0.9975. From 0 with six neighbours the
    // rise is then between 99.7 and 99.96, which truncates to 99; from 50 it is at least 49.8,
    // which gives 50 + 49 = 99. From 200 the change is about -99.7, truncated toward zero to -99,
    // which gives 101.
    const Case cases[] = {
        {"alone from 0 at density 100 rises to 14", 0.1, 0, 100, 0, 14},
        {"with all six neighbours smoky it rises to 99", 0.05, 0, 100, 6, 99},
        {"from 50 with all six it stops at 99", 0.05, 50, 100, 6, 99},
        {"from 99 it never reaches 100", 0.05, 99, 100, 6, 99},
        {"at 100 it stays", 0.05, 100, 100, 6, 100},
        {"above 100 it sinks toward 100: 101 stays", 0.05, 101, 100, 6, 101},
        {"above 100 it sinks toward 100: 200", 0.05, 200, 100, 6, 101},
        {"above 100 it sinks toward 100: 255", 0.05, 255, 100, 3, 0},
        {"three neighbours at density 60", 1.0, 30, 60, 3, 0},
        {"density 0 adds nothing", 1.0, 30, 0, 6, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TaskFixture fixture;
        // Reseeding has to come before the copy further down, or model and task would start from
        // different sequences.
        fixture.random.reseed(seedWithFirstRealBelow(c.firstRealBelow));
        fixture.selectNone();
        fixture.selectOnly(0, {Middle});
        setOptions(fixture, {true, false, false}, c.density);
        std::vector<uint8_t> bytes = mapgen::blankAttributeLayer();
        smokeOf(bytes, Middle) = static_cast<uint8_t>(c.level);
        // These neighbours are smoky but not marked, so they add weight to Middle without taking a
        // draw or changing themselves.
        for (int k = 0; k < c.smokyNeighbours; ++k)
            smokeOf(bytes, MiddleNeighbours[k]) = 100;
        std::vector<uint8_t> expected = bytes;
        RandomSource copy = fixture.random;
        const int level = raised(c.level, copy.RandomReal(), c.smokyNeighbours, c.density);
        // Checks the model against the hand-worked number first, so a mistake in raised() is told
        // apart from one in the task.
        if (c.expected != 0) {
            EXPECT_EQ(level, c.expected) << "the rule itself";
        }
        if (c.level > 100) {
            EXPECT_GT(level, 100);
            EXPECT_LE(level, c.level);
        }
        smokeOf(expected, Middle) = static_cast<uint8_t>(level);

        auto task = makeHazemaker();
        // Changed is expected even where the level stays as it was, as with 100 or with density 0.
        // Having marked hexes for an active step is enough.
        EXPECT_EQ(rewrite(*task, fixture, AttributeRecords, bytes), SectionOutcome::Changed);
        EXPECT_EQ(bytes, expected);
        EXPECT_TRUE(drewExactly(fixture.random, copy, 0));
    }
}

// A neighbour counts when it is marked in the mask being added from or has any smoke at all, and
// it counts once even if both hold. At density 80 hex 0 can gain at most 34 (100 * 0.4284 * 0.8)
// and hex 1 at most 45 (100 * 0.5712 * 0.8).
TEST(Hazemaker, NeighboursCountWhenMarkedOrSmokyAndOffMapSlotsAreSkipped)
{
    // Hex 0, in the north-west corner, has only two neighbours: 240 (S) and
    // 1 (SE). Hexes 0 and 1 are marked; 240 and 2 are smoky.
    testing::TaskFixture fixture;
    fixture.selectNone();
    fixture.selectOnly(0, {0, 1});
    setOptions(fixture, {true, false, false}, 80);
    std::vector<uint8_t> bytes = mapgen::blankAttributeLayer();
    // The low levels 7 and 3 show that a neighbour's amount of smoke has no influence on the
    // weight, only its presence.
    smokeOf(bytes, 240) = 7;
    smokeOf(bytes, 2) = 3; // NE of hex 1 (odd column: NE is hex + 1)
    std::vector<uint8_t> expected = bytes;
    RandomSource copy = fixture.random;
    // Hex 0: S 240 smoky, SE 1 marked.
    smokeOf(expected, 0) = static_cast<uint8_t>(raised(0, copy.RandomReal(), 2, 80));
    // Hex 1 (odd column): S 241 no, SE 242 no, NE 2 smoky, N off, NW 0 marked,
    // SW 240 smoky.
    smokeOf(expected, 1) = static_cast<uint8_t>(raised(0, copy.RandomReal(), 3, 80));

    auto task = makeHazemaker();
    EXPECT_EQ(rewrite(*task, fixture, AttributeRecords, bytes), SectionOutcome::Changed);
    EXPECT_EQ(bytes, expected);
    EXPECT_TRUE(drewExactly(fixture.random, copy, 0));
}

// Checks the bounds of adding over a whole map instead of exact levels. Extra works on what Add
// left, but it too closes less than the full remaining distance: from 99 any rise is below 1 and
// truncates to 0.
TEST(Hazemaker, AddingNeverLiftsALevelBelowHundredToHundred)
{
    const mapgen::GeneratedMap map = mapgen::GenerateMapSections(mapgen::SampleMapOptions());
    const std::vector<uint8_t>& before = map.find(AttributeRecords)->payload;
    testing::TaskFixture fixture;
    for (int m = 0; m < hexgrid::MaskCount; ++m)
        fixture.selectAll(m);
    setOptions(fixture, {true, true, false}, 100);
    std::vector<uint8_t> bytes = before;
    auto task = makeHazemaker();
    ASSERT_EQ(rewrite(*task, fixture, AttributeRecords, bytes), SectionOutcome::Changed);
    int rose = 0;
    for (int h = 0; h < 24000; ++h) {
        const int was = before[20 * h + 9];
        const int now = bytes[20 * h + 9];
        // The comparison adds 1 or 0, so rose counts the hexes whose level went up.
        rose += now > was;
        if (was < 100)
            ASSERT_LT(now, 100) << "hex " << h;
        else if (was == 100)
            ASSERT_EQ(now, 100) << "hex " << h;
        else
            ASSERT_TRUE(now > 100 && now <= was) << "hex " << h;
    }
    // Guards against passing because nothing happened. With every hex marked an inner hex has the
    // full weight, and from level 0 Add fails to raise it only when r is above about 0.995.
    EXPECT_GT(rose, 20000);
}

// Removal takes the first mask that adding leaves free: the primary one when Add is off, the
// secondary one with Add alone, the third with Add and Extra. Extra without Add uses no mask, so
// removal then still takes the primary one. For grouping 4 these are masks 5, 4 and 3.
TEST(Hazemaker, RemovalConsultsTheMaskNoAddingStepUses)
{
    struct Case {
        const char* what;
        Smoke smoke;
        int grouping;
        int removalMask;
    };
    const Case cases[] = {
        {"remove alone, grouping 1", {false, false, true}, 1, 0},
        {"remove alone, grouping 4", {false, false, true}, 4, 5},
        {"remove with extra but no add, grouping 2", {false, true, true}, 2, 3},
        {"remove with add, grouping 1", {true, false, true}, 1, 1},
        {"remove with add, grouping 3", {true, false, true}, 3, 3},
        {"remove with add, grouping 4", {true, false, true}, 4, 4},
        {"all three, grouping 1", {true, true, true}, 1, 2},
        {"all three, grouping 2", {true, true, true}, 2, 1},
        {"all three, grouping 3", {true, true, true}, 3, 0},
        {"all three, grouping 4", {true, true, true}, 4, 3},
    };
    // Mask m marks hex 1000 + 50m alone; each of those hexes has smoke in
    // both sections. At density 100 removal clears a level without drawing.
    const ImageCode smokeImage = mapfile::makeImageCode(38, 12);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TaskFixture fixture;
        for (int m = 0; m < hexgrid::MaskCount; ++m)
            fixture.selectOnly(m, {1000 + 50 * m});
        // Each mask marks a hex of its own, so the one hex that loses its smoke tells which mask
        // removal read.
        setOptions(fixture, c.smoke, 100, c.grouping);
        std::vector<uint8_t> smokeLayer = mapgen::blankImageLayer();
        std::vector<uint8_t> attributes = mapgen::blankAttributeLayer();
        for (int m = 0; m < hexgrid::MaskCount; ++m) {
            mapfile::ImageLayer(smokeLayer.data()).setCode(1000 + 50 * m, smokeImage);
            smokeOf(attributes, 1000 + 50 * m) = 60;
        }
        // The adding masks come from the library's own functions, whereas the removal masks are
        // spelled out in the table. The assertion below ties the two together.
        const int primary = hexgrid::PrimaryMaskNumber(c.grouping);
        const int secondary = hexgrid::SecondaryMaskNumber(c.grouping);
        if (c.smoke.add) {
            ASSERT_NE(c.removalMask, primary) << "removal never shares a mask with adding";
        }

        auto task = makeHazemaker();
        // The image section and the attribute section are rewritten by the same task and must
        // agree on the removal mask, or a hex would keep its image and lose its level.
        EXPECT_EQ(rewrite(*task, fixture, SmokeLayer, smokeLayer), SectionOutcome::Changed);
        EXPECT_EQ(rewrite(*task, fixture, AttributeRecords, attributes), SectionOutcome::Changed);
        for (int m = 0; m < hexgrid::MaskCount; ++m) {
            SCOPED_TRACE(::testing::Message() << "mask " << m);
            const int hex = 1000 + 50 * m;
            const bool removedHere = m == c.removalMask;
            EXPECT_EQ(mapfile::ImageLayer(smokeLayer.data()).code(hex), removedHere ? mapfile::NoImage : smokeImage);
            // Extra counts only together with Add. Hexes that were added to are left out of the
            // level check below, because their new level depends on a draw; their smoke images
            // must still be unchanged.
            const bool addedHere = c.smoke.add && (m == primary || (c.smoke.extra && m == secondary));
            if (removedHere) {
                EXPECT_EQ(smokeOf(attributes, hex), 0);
            } else if (!addedHere) {
                EXPECT_EQ(smokeOf(attributes, hex), 60);
            }
        }
    }
}

// Fixes the order of the three steps as well as their masks. The marked hexes lie far apart, so
// each is raised with the weight of a lone hex, 0.1428.
TEST(Hazemaker, GroupingFourWithAllThreeAddsFromFiveExtraFromFourRemovesFromThree)
{
    testing::TaskFixture fixture;
    fixture.selectNone();
    fixture.selectOnly(3, {700});
    fixture.selectOnly(4, {2000, 9000});
    fixture.selectOnly(5, {3000, 5000, 9000});
    fixture.selectOnly(0, {4000}); // masks 0 to 2 play no part
    fixture.selectOnly(1, {4000});
    fixture.selectOnly(2, {4000});
    setOptions(fixture, {true, true, true}, 70, 4);
    std::vector<uint8_t> bytes = mapgen::blankAttributeLayer();
    smokeOf(bytes, 700) = 90;
    smokeOf(bytes, 3000) = 20;
    // Hex 4000 is marked only in the masks that grouping 4 does not use here. Its level of 50 has
    // to survive, and an extra draw for it would shift all the predictions.
    smokeOf(bytes, 4000) = 50;
    std::vector<uint8_t> expected = bytes;

    RandomSource copy = fixture.random;
    // Removal over mask 3, then Add over mask 5, then Extra over mask 4 with
    // the levels Add left (hex 9000 is in both).
    smokeOf(expected, 700) = static_cast<uint8_t>(removed(90, copy.RandomReal()));
    smokeOf(expected, 3000) = static_cast<uint8_t>(raised(20, copy.RandomReal(), 0, 70));
    smokeOf(expected, 5000) = static_cast<uint8_t>(raised(0, copy.RandomReal(), 0, 70));
    smokeOf(expected, 9000) = static_cast<uint8_t>(raised(0, copy.RandomReal(), 0, 70));
    // Each step starts again at its lowest marked hex, so 2000 draws after 9000 has had its first
    // turn. Sorting these lines by hex would break the match with the task.
    smokeOf(expected, 2000) = static_cast<uint8_t>(raised(0, copy.RandomReal(), 0, 70, 0.5));
    // Extra starts from the level Add has just stored, not from the original 0. If Add gave 9, the
    // rise is at most 91 * 0.1428 * 0.7 * 0.5 = 4.5, so the level ends at 13 or less.
    smokeOf(expected, 9000) = static_cast<uint8_t>(raised(smokeOf(expected, 9000), copy.RandomReal(), 0, 70, 0.5));

    auto task = makeHazemaker();
    EXPECT_EQ(rewrite(*task, fixture, AttributeRecords, bytes), SectionOutcome::Changed);
    EXPECT_EQ(bytes, expected);
    EXPECT_TRUE(drewExactly(fixture.random, copy, 0));
}

// Shows that neighbours are judged by the current levels. With one smoky neighbour Middle can
// reach 28; were the old level of 12100 still counted, the limit would be 42.
TEST(Hazemaker, StepsSeeTheLevelsTheEarlierStepsLeft)
{
    // Removal (the secondary mask, with Add and no Extra) clears hex 12100 at
    // density 100, so it no longer counts as a smoky neighbour of Middle.
    testing::TaskFixture fixture;
    fixture.selectNone();
    fixture.selectOnly(0, {Middle});
    // Being marked in mask 1 does not make 12100 a qualifying neighbour either, since Add looks
    // for marks in mask 0.
    fixture.selectOnly(1, {12100});
    setOptions(fixture, {true, false, true}, 100);
    std::vector<uint8_t> bytes = mapgen::blankAttributeLayer();
    smokeOf(bytes, 12100) = 80;
    smokeOf(bytes, 12341) = 5; // S of Middle, left alone
    std::vector<uint8_t> expected = bytes;
    RandomSource copy = fixture.random;
    // Clearing at density 100 takes no draw, so the first number of the sequence belongs to
    // Middle.
    smokeOf(expected, 12100) = 0;
    smokeOf(expected, Middle) = static_cast<uint8_t>(raised(0, copy.RandomReal(), 1, 100));

    auto task = makeHazemaker();
    EXPECT_EQ(rewrite(*task, fixture, AttributeRecords, bytes), SectionOutcome::Changed);
    EXPECT_EQ(bytes, expected);
    EXPECT_TRUE(drewExactly(fixture.random, copy, 0));
}

// Extra is a second pass on top of Add and does nothing alone. With every mask full the section
// must still come back Untouched and the generator unmoved.
TEST(Hazemaker, ExtraSmokeWithoutAddSmokeAddsNothing)
{
    testing::TaskFixture fixture;
    for (int m = 0; m < hexgrid::MaskCount; ++m)
        fixture.selectAll(m);
    setOptions(fixture, {false, true, false}, 100);
    std::vector<uint8_t> bytes = mapgen::blankAttributeLayer();
    const std::vector<uint8_t> before = bytes;
    const RandomSource start = fixture.random;
    auto task = makeHazemaker();
    EXPECT_EQ(rewrite(*task, fixture, AttributeRecords, bytes), SectionOutcome::Untouched);
    EXPECT_EQ(bytes, before);
    EXPECT_TRUE(drewExactly(fixture.random, start, 0));
}

// Density 0 scales each rise to 0 but does not switch the step off: the section is reported as
// Changed with the same bytes, and the draws are still made. Skipping them would shift the random
// sequence for whatever follows.
TEST(Hazemaker, DensityZeroStillWritesTheAttributeSection)
{
    testing::TaskFixture fixture;
    fixture.selectNone();
    fixture.selectOnly(0, {10, 20, 30});
    setOptions(fixture, {true, false, false}, 0);
    std::vector<uint8_t> bytes = mapgen::blankAttributeLayer();
    smokeOf(bytes, 20) = 33;
    const std::vector<uint8_t> before = bytes;
    const RandomSource start = fixture.random;
    auto task = makeHazemaker();
    EXPECT_EQ(rewrite(*task, fixture, AttributeRecords, bytes), SectionOutcome::Changed);
    EXPECT_EQ(bytes, before);
    EXPECT_TRUE(drewExactly(fixture.random, start, 3)); // one draw per marked hex
}

// Images are removed whole: no density, no partial loss and no draw. Unlike the attribute section,
// this one is Changed only if some marked hex really had an image, and a code with 255 in either
// byte has none.
TEST(Hazemaker, SmokeImageRemovalSkipsEntriesWithoutAnImage)
{
    struct Case {
        const char* what;
        ImageCode code;
        bool marked;
        ImageCode after;
        SectionOutcome outcome;
    };
    const ImageCode smoke = mapfile::makeImageCode(38, 12);
    const Case cases[] = {
        {"a smoke image is removed", smoke, true, mapfile::NoImage, SectionOutcome::Changed},
        {"code 0 is an image and is removed", ImageCode{0, 0}, true, mapfile::NoImage, SectionOutcome::Changed},
        {"an unmarked image stays", smoke, false, smoke, SectionOutcome::Untouched},
        {"low byte 255 is no image", ImageCode{255, 0}, true, ImageCode{255, 0}, SectionOutcome::Untouched},
        {"high byte 255 is no image", ImageCode{7, 255}, true, ImageCode{7, 255}, SectionOutcome::Untouched},
        {"both bytes 255", mapfile::NoImage, true, mapfile::NoImage, SectionOutcome::Untouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TaskFixture fixture;
        fixture.selectNone();
        if (c.marked)
            fixture.selectOnly(0, {Middle});
        // Density 50 would make a smoke level draw a random number; here the marked image must go
        // regardless.
        setOptions(fixture, {false, false, true}, 50);
        std::vector<uint8_t> bytes = mapgen::blankImageLayer();
        mapfile::ImageLayer(bytes.data()).setCode(Middle, c.code);
        mapfile::ImageLayer(bytes.data()).setCode(Middle + 1, smoke); // not marked
        std::vector<uint8_t> expected = bytes;
        mapfile::ImageLayer(expected.data()).setCode(Middle, c.after);
        const RandomSource start = fixture.random;

        auto task = makeHazemaker();
        EXPECT_EQ(rewrite(*task, fixture, SmokeLayer, bytes), c.outcome);
        EXPECT_EQ(bytes, expected);
        EXPECT_TRUE(drewExactly(fixture.random, start, 0));
    }
}

// The wind is byte 103, so a section needs at least 104 bytes to hold it. A shorter one keeps its
// length and bytes, and so does one with no wind selected, but each is still reported as Changed.
TEST(Hazemaker, ScenarioIsAlwaysWrittenWithTheWindSelectedOrAsRead)
{
    struct Case {
        const char* what;
        int wind;
        int length;
        SectionOutcome outcome;
    };
    const Case cases[] = {
        {"W", 0, 104, SectionOutcome::Changed},
        {"NW", 1, 300, SectionOutcome::Changed},
        {"NE", 2, 104, SectionOutcome::Changed},
        {"E, as it already was", 3, 104, SectionOutcome::Changed},
        {"SE", 4, 150, SectionOutcome::Changed},
        {"SW", 5, 104, SectionOutcome::Changed},
        {"no selection: the byte as read", NoListSelection, 104, SectionOutcome::Changed},
        {"too short for the wind byte", 2, 103, SectionOutcome::Changed},
        {"empty section", 2, 0, SectionOutcome::Changed},
        {"too short, no selection", NoListSelection, 50, SectionOutcome::Changed},
        {"empty, no selection", NoListSelection, 0, SectionOutcome::Changed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TaskFixture fixture;
        fixture.selectNone(); // chance 0 and no smoke option: the wind is still written
        setOptions(fixture, {false, false, false}, 25);
        fixture.options.wind = c.wind;
        std::vector<uint8_t> bytes(c.length);
        // Gives the bytes varied values so that a write to a wrong offset shows up. Past byte 200
        // the value wraps: byte 201 becomes 255. Byte 103 is set to 3, which makes the E case
        // write the value already there.
        for (int b = 0; b < c.length; ++b)
            bytes[b] = static_cast<uint8_t>(b == 103 ? 3 : 200 - b);
        std::vector<uint8_t> expected = bytes;
        if (c.wind != NoListSelection && c.length >= 104)
            expected[103] = static_cast<uint8_t>(c.wind);

        auto task = makeHazemaker();
        EXPECT_EQ(rewrite(*task, fixture, Scenario, bytes), c.outcome);
        EXPECT_EQ(bytes, expected);
    }
}

// Either lack alone, no marked hex or no smoke option, must keep the smoke steps from touching a
// section. The wind depends on neither, so the scenario is still written.
TEST(Hazemaker, ChanceZeroAndNoOptionLeaveEverySectionButTheScenarioAlone)
{
    const mapgen::GeneratedMap map = mapgen::GenerateMapSections(mapgen::SampleMapOptions());
    ASSERT_NE(map.find(Scenario), nullptr);
    struct Case {
        const char* what;
        bool selectAll;
        Smoke smoke;
    };
    const Case cases[] = {
        {"chance 0, every option", false, {true, true, true}},
        {"chance 100, no option", true, {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TaskFixture fixture;
        fixture.selectNone();
        if (c.selectAll)
            for (int m = 0; m < hexgrid::MaskCount; ++m)
                fixture.selectAll(m);
        setOptions(fixture, c.smoke, 100);
        fixture.options.wind = 4;
        const RandomSource start = fixture.random;
        auto task = makeHazemaker();
        // One task instance gets all the sections in the map's order, including types it has no
        // work for, which must come back Untouched.
        for (const mapgen::GeneratedSection& section : map.sections) {
            SCOPED_TRACE(section.sectionType);
            std::vector<uint8_t> bytes = section.payload;
            std::vector<uint8_t> expected = section.payload;
            const bool scenario = section.sectionType == Scenario;
            if (scenario)
                expected[103] = 4;
            EXPECT_EQ(rewrite(*task, fixture, section.sectionType, bytes),
                      scenario ? SectionOutcome::Changed : SectionOutcome::Untouched);
            EXPECT_EQ(bytes, expected);
        }
        // Counted over the whole map rather than per section, so a stray draw in any of them is
        // noticed.
        EXPECT_TRUE(drewExactly(fixture.random, start, 0));
    }
}

} // namespace
} // namespace rutmire::tasks
