// The shared random source: its sequence is part of what a seed promises, so
// the first numbers of a few seeds are pinned here.
#include "hexgrid/random_source.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace rutmire::hexgrid {
namespace {

TEST(RandomSourceTest, FixedSeedGivesAFixedSequence)
{
    struct Case {
        uint64_t seed;
        std::array<uint64_t, 4> first;
    } cases[] = {
        {0, {0x99ec5f36cb75f2b4ull, 0xbf6e1f784956452aull, 0x1a5f849d4933e6e0ull, 0x6aa594f1262d2d2cull}},
        {20240611, {0x38a5a8bd217cdba8ull, 0x46e131b551146970ull, 0xfefc73ed31d5155cull, 0xf7abe5ceda0f33b6ull}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "seed " << c.seed);
        RandomSource random(c.seed);
        for (const uint64_t expected : c.first)
            EXPECT_EQ(random.next64(), expected);
    }
}

TEST(RandomSourceTest, RangesAreMappedTheSameEverywhere)
{
    RandomSource ints(7);
    for (const int32_t expected : {16813, 6690, 20151, 23546, 23780, 20946})
        EXPECT_EQ(ints.RandomInt(24000), expected);
    RandomSource reals(7);
    for (const double expected : {0.7005764821796896, 0.2787512294737843, 0.8396274618764198})
        EXPECT_EQ(reals.RandomReal(), expected);
}

// A batch printed its maps' seeds; run again, with the batch's seed or a
// map's own, it must give the same maps, so these numbers are pinned.
TEST(RandomSourceTest, BatchSeedsArePinned)
{
    struct Case {
        uint64_t seed;
        size_t index;
        uint64_t expected;
    } cases[] = {
        {0, 0, 0xe220a8397b1dcdafull},          {0, 1, 0x6e789e6aa1b965f4ull},
        {1941, 0, 0x0f0690df99bf3465ull},       {1941, 1, 0x85e6cd0fc0b3c0a7ull},
        {1941, 199, 0x02ce2b3c10afb8afull},     {UINT64_MAX, 0, 0xe4d971771b652c20ull},
        {UINT64_MAX, 3, 0x6d1db36ccba982d2ull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "seed " << c.seed << ", map " << c.index);
        EXPECT_EQ(batchSeed(c.seed, c.index), c.expected);
    }
}

TEST(RandomSourceTest, ReseedStartsTheSequenceAgainAndCopiesRunOnTheirOwn)
{
    RandomSource a(99);
    const uint64_t first = a.next64();
    const uint64_t second = a.next64();
    RandomSource copy = a;
    const uint64_t third = a.next64();
    EXPECT_EQ(copy.next64(), third);
    a.reseed(99);
    EXPECT_EQ(a.next64(), first);
    EXPECT_EQ(a.next64(), second);
    EXPECT_NE(RandomSource(1).next64(), RandomSource(2).next64());
}

TEST(RandomSourceTest, RandomIntStaysInItsRange)
{
    RandomSource random(5);
    for (const int32_t n : {1, 2, 3, 7, 240, 23999, 24000, 1 << 30, INT32_MAX}) {
        SCOPED_TRACE(testing::Message() << "n " << n);
        int32_t lowest = n;
        int32_t highest = -1;
        for (int i = 0; i < 20000; ++i) {
            const int32_t value = random.RandomInt(n);
            ASSERT_GE(value, 0);
            ASSERT_LT(value, n);
            lowest = std::min(lowest, value);
            highest = std::max(highest, value);
        }
        if (n <= 7) {
            EXPECT_EQ(lowest, 0);
            EXPECT_EQ(highest, n - 1);
        }
    }
}

TEST(RandomSourceTest, RandomIntIsRoughlyUniform)
{
    RandomSource random(11);
    for (const int32_t n : {6, 240, 24000}) {
        SCOPED_TRACE(testing::Message() << "n " << n);
        // Ten buckets over the range, 100000 draws: about 10000 each, with a
        // standard deviation near 95.
        std::array<int, 10> buckets{};
        for (int i = 0; i < 100000; ++i) {
            const int32_t value = random.RandomInt(n);
            ++buckets[static_cast<size_t>(static_cast<int64_t>(value) * 10 / n)];
        }
        // With n = 6 the buckets are uneven (values fall in 6 of them), so
        // compare against the share of the range each bucket covers.
        for (size_t b = 0; b < buckets.size(); ++b) {
            int covered = 0;
            for (int32_t v = 0; v < n; ++v)
                covered += static_cast<size_t>(static_cast<int64_t>(v) * 10 / n) == b;
            const double expected = 100000.0 * covered / n;
            EXPECT_NEAR(buckets[b], expected, 800) << "bucket " << b;
        }
    }
}

TEST(RandomSourceTest, RandomRealLiesInTheHalfOpenUnitInterval)
{
    RandomSource random(3);
    double lowest = 1;
    double highest = 0;
    double sum = 0;
    int belowThird = 0;
    int aboveTwoThirds = 0;
    constexpr int draws = 200000;
    for (int i = 0; i < draws; ++i) {
        const double r = random.RandomReal();
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
        lowest = std::min(lowest, r);
        highest = std::max(highest, r);
        sum += r;
        belowThird += r <= 0.33;
        aboveTwoThirds += r > 0.66;
    }
    EXPECT_LT(lowest, 0.001);
    EXPECT_GT(highest, 0.999);
    EXPECT_NEAR(sum / draws, 0.5, 0.005);
    EXPECT_NEAR(belowThird / double(draws), 0.33, 0.005);
    EXPECT_NEAR(aboveTwoThirds / double(draws), 0.34, 0.005);
}

} // namespace
} // namespace rutmire::hexgrid
