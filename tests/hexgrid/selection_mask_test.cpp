// The six selection masks: exact counts, the Strict pass, determinism, the
// points where the window may process messages, and the Grouping table.
#include "hexgrid/selection_mask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace rutmire::hexgrid {
namespace {

// A MaskSet is about 240 KB; keep it off the stack.
std::unique_ptr<MaskSet> build(int chance, bool strict, uint64_t seed, const ProcessMessages& messages = {})
{
    auto set = std::make_unique<MaskSet>();
    RandomSource random(seed);
    BuildMaskSet(*set, chance, strict, random, messages);
    return set;
}

int selectedCount(const SelectionMask& mask)
{
    int count = 0;
    for (const uint8_t b : mask)
        count += b;
    return count;
}

int solitaryCount(const SelectionMask& mask)
{
    int solitary = 0;
    for (HexIndex h = 0; h < HexCount; ++h)
        solitary += mask[h] != 0 && CountMarkedNeighbours(mask.data(), h) == 0;
    return solitary;
}

// Connected patches of selected hexes, neighbours as the grid defines them.
int patchCount(const SelectionMask& mask)
{
    std::vector<uint8_t> seen(HexCount, 0);
    std::vector<HexIndex> stack;
    int patches = 0;
    for (HexIndex start = 0; start < HexCount; ++start) {
        if (mask[start] == 0 || seen[start])
            continue;
        ++patches;
        seen[start] = 1;
        stack.assign(1, start);
        while (!stack.empty()) {
            const HexIndex h = stack.back();
            stack.pop_back();
            for (const HexIndex n : FindNeighbours(h)) {
                if (n != OffMap && mask[n] != 0 && !seen[n]) {
                    seen[n] = 1;
                    stack.push_back(n);
                }
            }
        }
    }
    return patches;
}

// FNV-1a over the six masks in order.
uint64_t checksum(const MaskSet& set)
{
    uint64_t hash = 1469598103934665603ull;
    for (const SelectionMask& mask : set.masks) {
        for (const uint8_t b : mask) {
            hash ^= b;
            hash *= 1099511628211ull;
        }
    }
    return hash;
}

// The scatters, drawn from a candidate pool of the hexes not yet selected,
// the last of them moving into the taken one's place.
void plainScatter(SelectionMask& mask, int count, RandomSource& random)
{
    std::vector<int> pool(24000);
    for (int i = 0; i < 24000; ++i)
        pool[static_cast<size_t>(i)] = i;
    for (int i = 0; i < count; ++i) {
        const int j = random.RandomInt(24000 - i);
        mask[static_cast<size_t>(pool[static_cast<size_t>(j)])] = 1;
        pool[static_cast<size_t>(j)] = pool[static_cast<size_t>(23999 - i)];
    }
}

// Whether a grown mask takes a candidate beside `n` selected hexes on this
// try; beside one it is taken when RandomReal() > `oneNeighbourAbove`: 0.66,
// or another value to see that the distribution tests notice.
bool plainGrowthTry(int n, RandomSource& random, double oneNeighbourAbove)
{
    const double r = random.RandomReal();
    return n >= 3 || (n == 2 && r > 0.33) || (n == 1 && r > oneNeighbourAbove);
}

// The build written out plainly, step by step as a designer would describe
// it, to hold the library's (faster) code to the same draws. A grown mask's
// tries draw a place of a sheet of 242 x 102, the map with a ring of places
// off it, and pass over places off the map and hexes already selected; once
// fewer than 12000 hexes are unselected they draw from the list of the
// unselected hexes in HexIndex order instead, the last of them moving into a
// taken one's place. Every try after the seeds draws a RandomReal().
void referenceBuild(std::array<SelectionMask, 6>& masks, int chance, bool strict, RandomSource& random,
                    double oneNeighbourAbove = 0.66)
{
    if (chance == 100) {
        for (SelectionMask& mask : masks)
            mask.fill(1);
        return;
    }
    for (SelectionMask& mask : masks)
        mask.fill(0);
    const int count = chance * 24000 / 100;
    for (int m = 0; m < 3; ++m)
        plainScatter(masks[static_cast<size_t>(m)], count, random);
    // A place of the sheet as a hex of the map, or -1 off it.
    const auto hexAt = [](int place) {
        const int row = place / 242 - 1;
        const int column = place % 242 - 1;
        return row < 0 || row >= 100 || column < 0 || column >= 240 ? -1 : row * 240 + column;
    };
    const auto placeOf = [](int hex) { return (hex / 240 + 1) * 242 + hex % 240 + 1; };
    for (int m = 3; m < 6; ++m) {
        SelectionMask& mask = masks[static_cast<size_t>(m)];
        const int seeds = m == 3 ? count / 2 : (m == 4 ? count / 4 : count / 8);
        std::vector<int> list; // places of the unselected hexes, once listed
        const auto listUnselected = [&] {
            list.clear();
            for (int h = 0; h < 24000; ++h)
                if (mask[static_cast<size_t>(h)] == 0)
                    list.push_back(placeOf(h));
        };
        for (int i = 0; i < count; ++i) {
            if (24000 - i < 12000) {
                if (list.empty())
                    listUnselected();
                for (;;) {
                    const int j = random.RandomInt(static_cast<int>(list.size()));
                    const int hex = hexAt(list[static_cast<size_t>(j)]);
                    if (i < seeds ||
                        plainGrowthTry(CountMarkedNeighbours(mask.data(), hex), random, oneNeighbourAbove)) {
                        mask[static_cast<size_t>(hex)] = 1;
                        list[static_cast<size_t>(j)] = list.back();
                        list.pop_back();
                        break;
                    }
                }
                continue;
            }
            for (;;) {
                const int hex = hexAt(random.RandomInt(242 * 102));
                const bool open = hex >= 0 && mask[static_cast<size_t>(hex)] == 0;
                if (i < seeds) {
                    if (!open)
                        continue;
                } else {
                    const int n = hex >= 0 ? CountMarkedNeighbours(mask.data(), hex) : 0;
                    if (!plainGrowthTry(n, random, oneNeighbourAbove) || !open)
                        continue;
                }
                mask[static_cast<size_t>(hex)] = 1;
                break;
            }
        }
        if (!strict)
            continue;
        const bool fromList = 24000 - count < 12000;
        if (fromList && list.empty())
            listUnselected();
        for (int h = 0; h < 24000; ++h) {
            if (mask[static_cast<size_t>(h)] != 1 || CountMarkedNeighbours(mask.data(), h) != 0)
                continue;
            // Any unselected hex beside a selected one; counted while h is
            // still selected.
            const auto qualifies = [&](int hex) {
                return hex >= 0 && mask[static_cast<size_t>(hex)] == 0 && CountMarkedNeighbours(mask.data(), hex) >= 1;
            };
            int taken;
            if (fromList) {
                int j = random.RandomInt(static_cast<int>(list.size()));
                while (!qualifies(hexAt(list[static_cast<size_t>(j)])))
                    j = random.RandomInt(static_cast<int>(list.size()));
                taken = hexAt(list[static_cast<size_t>(j)]);
                list[static_cast<size_t>(j)] = placeOf(h);
            } else {
                taken = hexAt(random.RandomInt(242 * 102));
                while (!qualifies(taken))
                    taken = hexAt(random.RandomInt(242 * 102));
            }
            mask[static_cast<size_t>(h)] = 0;
            mask[static_cast<size_t>(taken)] = 1;
        }
    }
}

// The draws of earlier versions, whose tries all drew from a candidate pool
// of the unselected hexes: masks of another draw, and of the same
// distribution, which the distribution tests show.
void candidatePoolBuild(std::array<SelectionMask, 6>& masks, int chance, bool strict, RandomSource& random)
{
    if (chance == 100) {
        for (SelectionMask& mask : masks)
            mask.fill(1);
        return;
    }
    for (SelectionMask& mask : masks)
        mask.fill(0);
    const int count = chance * 24000 / 100;
    std::vector<int> pool(24000);
    for (int m = 0; m < 6; ++m) {
        SelectionMask& mask = masks[static_cast<size_t>(m)];
        for (int i = 0; i < 24000; ++i)
            pool[static_cast<size_t>(i)] = i;
        const int seeds = m < 3 ? count : (m == 3 ? count / 2 : (m == 4 ? count / 4 : count / 8));
        for (int i = 0; i < count; ++i) {
            int j = random.RandomInt(24000 - i);
            if (i >= seeds) {
                for (;;) {
                    const int n = CountMarkedNeighbours(mask.data(), pool[static_cast<size_t>(j)]);
                    if (n >= 3)
                        break;
                    if (n == 2 && random.RandomReal() > 0.33)
                        break;
                    if (n == 1 && random.RandomReal() > 0.66)
                        break;
                    j = random.RandomInt(24000 - i);
                }
            }
            mask[static_cast<size_t>(pool[static_cast<size_t>(j)])] = 1;
            pool[static_cast<size_t>(j)] = pool[static_cast<size_t>(23999 - i)];
        }
        if (m >= 3 && strict) {
            for (int h = 0; h < 24000; ++h) {
                if (mask[static_cast<size_t>(h)] != 1 || CountMarkedNeighbours(mask.data(), h) != 0)
                    continue;
                int j = random.RandomInt(24000 - count);
                while (CountMarkedNeighbours(mask.data(), pool[static_cast<size_t>(j)]) < 1)
                    j = random.RandomInt(24000 - count);
                mask[static_cast<size_t>(h)] = 0;
                mask[static_cast<size_t>(pool[static_cast<size_t>(j)])] = 1;
                pool[static_cast<size_t>(j)] = h;
            }
        }
    }
}

TEST(BuildMaskSetTest, EveryMaskHoldsExactlyTheCount)
{
    struct Case {
        int chance;
        int count;
    } cases[] = {{0, 0}, {1, 240}, {50, 12000}, {99, 23760}, {100, 24000}};
    for (const Case& c : cases) {
        for (const bool strict : {false, true}) {
            SCOPED_TRACE(testing::Message() << "Chance " << c.chance << (strict ? " Strict" : ""));
            const auto set = build(c.chance, strict, 1234);
            for (int m = 0; m < MaskCount; ++m) {
                const SelectionMask& mask = set->masks[static_cast<size_t>(m)];
                EXPECT_EQ(selectedCount(mask), c.count) << "mask " << m;
                for (const uint8_t b : mask)
                    ASSERT_LE(b, 1) << "mask " << m;
            }
        }
    }
}

TEST(BuildMaskSetTest, MatchesTheDrawsWrittenOutPlainly)
{
    struct Case {
        int chance;
        bool strict;
        uint64_t seed;
    } cases[] = {{1, false, 3}, {1, true, 3}, {10, true, 8}, {37, false, 21}, {50, true, 5}, {99, true, 13}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Chance " << c.chance << (c.strict ? " Strict" : "") << " seed " << c.seed);
        RandomSource library(c.seed);
        RandomSource reference(c.seed);
        auto set = std::make_unique<MaskSet>();
        auto expected = std::make_unique<std::array<SelectionMask, 6>>();
        BuildMaskSet(*set, c.chance, c.strict, library);
        referenceBuild(*expected, c.chance, c.strict, reference);
        for (size_t m = 0; m < 6; ++m)
            EXPECT_EQ(set->masks[m], (*expected)[m]) << "mask " << m;
        EXPECT_EQ(library.next64(), reference.next64()) << "a different number of draws";
    }
}

// The library's build against the plain one over many seeds, so that the rare
// paths of the draws (a candidate on the map's edge, a try beside two or
// three selected hexes, a range the random source must draw again for) all
// come up; every mask and the draws left behind must agree exactly.
TEST(BuildMaskSetTest, MatchesThePlainDrawsForEverySeedChanceAndStrict)
{
    constexpr uint64_t Seeds = 200;
    auto set = std::make_unique<MaskSet>();
    auto expected = std::make_unique<std::array<SelectionMask, 6>>();
    int differing = 0;
    for (const int chance : {1, 10, 50, 83, 99}) {
        for (const bool strict : {false, true}) {
            for (uint64_t seed = 1; seed <= Seeds && differing < 5; ++seed) {
                SCOPED_TRACE(testing::Message()
                             << "Chance " << chance << (strict ? " Strict" : "") << " seed " << seed);
                RandomSource library(seed * 7919);
                RandomSource reference(seed * 7919);
                BuildMaskSet(*set, chance, strict, library);
                referenceBuild(*expected, chance, strict, reference);
                bool same = library == reference;
                EXPECT_TRUE(library == reference) << "a different number of draws";
                for (size_t m = 0; m < 6; ++m) {
                    same = same && set->masks[m] == (*expected)[m];
                    EXPECT_EQ(set->masks[m], (*expected)[m]) << "mask " << m;
                }
                differing += same ? 0 : 1;
            }
        }
    }
}

TEST(BuildMaskSetTest, TheMasksDrawnAreTheSameWhateverHowManyAreDrawn)
{
    struct Case {
        int chance;
        bool strict;
    } cases[] = {{0, true}, {1, true}, {30, false}, {50, true}, {99, true}, {100, true}};
    for (const Case& c : cases) {
        const auto all = build(c.chance, c.strict, 2024);
        for (int drawn = 0; drawn <= MaskCount; ++drawn) {
            SCOPED_TRACE(testing::Message()
                         << "Chance " << c.chance << (c.strict ? " Strict" : "") << ", " << drawn << " drawn");
            auto set = build(100, false, 1); // a previous run left all ones
            RandomSource random(2024);
            int messages = 0;
            BuildMaskSet(
                *set, c.chance, c.strict, random, [&] { ++messages; }, drawn);
            for (int m = 0; m < MaskCount; ++m) {
                const SelectionMask& mask = set->masks[static_cast<size_t>(m)];
                if (m < drawn)
                    EXPECT_EQ(mask, all->masks[static_cast<size_t>(m)]) << "mask " << m;
                else
                    EXPECT_EQ(selectedCount(mask), 0) << "mask " << m << " is not drawn";
            }
            // Once after clearing, once per mask drawn, once per Strict pass.
            const int strictPasses = c.strict ? std::max(drawn - 3, 0) : 0;
            EXPECT_EQ(messages, c.chance == 100 ? 0 : 1 + drawn + strictPasses);
        }
    }
}

// What the distribution tests measure of one mask set: for each grown mask
// (Groupings 2 to 4) and the first scatter (Grouping 1), the number of
// patches, of solitary hexes, the share of selected hexes with each number of
// selected neighbours, the share of selected hexes on the map's edge, and the
// overlap of masks drawn one after the other.
std::vector<double> statisticsOf(const std::array<SelectionMask, 6>& masks)
{
    std::vector<double> values;
    for (const size_t m : {size_t{0}, size_t{3}, size_t{4}, size_t{5}}) {
        const SelectionMask& mask = masks[m];
        const double selected = std::max(selectedCount(mask), 1);
        values.push_back(patchCount(mask));
        values.push_back(solitaryCount(mask));
        std::array<int, 7> byNeighbours{};
        int onEdge = 0;
        for (HexIndex h = 0; h < HexCount; ++h) {
            if (mask[static_cast<size_t>(h)] == 0)
                continue;
            ++byNeighbours[static_cast<size_t>(CountMarkedNeighbours(mask.data(), h))];
            const NeighbourList around = FindNeighbours(h);
            onEdge += std::count(around.begin(), around.end(), OffMap) > 0;
        }
        for (const int n : byNeighbours)
            values.push_back(n / selected);
        values.push_back(onEdge / selected);
    }
    for (const auto& [a, b] : {std::pair<size_t, size_t>{0, 1}, {2, 3}, {3, 4}, {4, 5}}) {
        int both = 0;
        for (HexIndex h = 0; h < HexCount; ++h)
            both += masks[a][static_cast<size_t>(h)] & masks[b][static_cast<size_t>(h)];
        values.push_back(both);
    }
    return values;
}

// The statistics of `builds` mask sets, one row per build, each from its own
// seed counted from `firstSeed`.
using Sample = std::vector<std::vector<double>>;
template <typename Build>
Sample sampleOf(int builds, uint64_t firstSeed, Build build)
{
    Sample sample;
    auto masks = std::make_unique<std::array<SelectionMask, 6>>();
    for (int b = 0; b < builds; ++b) {
        RandomSource random(firstSeed + static_cast<uint64_t>(b));
        build(*masks, random);
        sample.push_back(statisticsOf(*masks));
    }
    return sample;
}

// The largest Welch t over the statistics of two samples of independent
// builds: near 0 to 3 for the same distribution, far above for another. A
// statistic that never varies counts as equal when both samples agree.
double largestT(const Sample& a, const Sample& b)
{
    double largest = 0;
    for (size_t s = 0; s < a.front().size(); ++s) {
        const auto moments = [s](const Sample& sample) {
            double sum = 0;
            for (const auto& row : sample)
                sum += row[s];
            const double mean = sum / static_cast<double>(sample.size());
            double squares = 0;
            for (const auto& row : sample)
                squares += (row[s] - mean) * (row[s] - mean);
            return std::pair{mean,
                             squares / static_cast<double>(sample.size() - 1) / static_cast<double>(sample.size())};
        };
        const auto [meanA, errorA] = moments(a);
        const auto [meanB, errorB] = moments(b);
        const double spread = std::sqrt(errorA + errorB);
        const double t = spread > 0 ? std::abs(meanA - meanB) / spread : (meanA == meanB ? 0.0 : HUGE_VAL);
        largest = std::max(largest, t);
    }
    return largest;
}

// Builds of the library and of the earlier versions' candidate pool, from
// different seeds, have the same distribution of every statistic, whether
// the tries draw from the sheet, from the list of unselected hexes (above
// Chance 50) or both; the same comparison tells a procedure that takes a
// candidate beside one selected hex half the time instead of about one time
// in three.
TEST(BuildMaskSetTest, DrawsMasksWithTheDistributionOfTheCandidatePool)
{
    constexpr int Builds = 60;
    constexpr double SameBelow = 5;
    struct Case {
        int chance;
        bool strict;
    } cases[] = {{1, true}, {10, true}, {50, false}, {50, true}, {75, false}, {90, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Chance " << c.chance << (c.strict ? " Strict" : ""));
        auto set = std::make_unique<MaskSet>();
        const Sample library = sampleOf(Builds, 1, [&](std::array<SelectionMask, 6>& masks, RandomSource& random) {
            BuildMaskSet(*set, c.chance, c.strict, random);
            masks = set->masks;
        });
        const Sample earlier = sampleOf(Builds, 1001, [&](std::array<SelectionMask, 6>& masks, RandomSource& random) {
            candidatePoolBuild(masks, c.chance, c.strict, random);
        });
        const Sample wrong = sampleOf(Builds, 2001, [&](std::array<SelectionMask, 6>& masks, RandomSource& random) {
            referenceBuild(masks, c.chance, c.strict, random, 0.5);
        });
        EXPECT_LT(largestT(library, earlier), SameBelow);
        EXPECT_GT(largestT(library, wrong), SameBelow) << "the comparison cannot tell a wrong weight";
    }
}

TEST(BuildMaskSetTest, ChanceHundredDrawsNoRandomNumber)
{
    for (const bool strict : {false, true}) {
        SCOPED_TRACE(strict ? "Strict" : "not Strict");
        auto set = build(30, true, 1); // a previous run's masks
        RandomSource random(77);
        const RandomSource before = random;
        int messages = 0;
        BuildMaskSet(*set, 100, strict, random, [&] { ++messages; });
        RandomSource untouched = before;
        EXPECT_EQ(random.next64(), untouched.next64());
        EXPECT_EQ(messages, 0);
        for (const SelectionMask& mask : set->masks)
            EXPECT_EQ(selectedCount(mask), HexCount);
    }
}

TEST(BuildMaskSetTest, ChanceZeroClearsEveryMaskWithoutDrawing)
{
    for (const bool strict : {false, true}) {
        SCOPED_TRACE(strict ? "Strict" : "not Strict");
        auto set = build(100, false, 1); // a previous run left all ones
        RandomSource random(77);
        RandomSource untouched = random;
        BuildMaskSet(*set, 0, strict, random);
        EXPECT_EQ(random.next64(), untouched.next64());
        for (const SelectionMask& mask : set->masks)
            EXPECT_EQ(selectedCount(mask), 0);
    }
}

TEST(BuildMaskSetTest, OneSeedGivesOneMaskSet)
{
    const auto first = build(50, true, 42);
    const auto again = build(50, true, 42);
    for (size_t m = 0; m < 6; ++m)
        EXPECT_EQ(first->masks[m], again->masks[m]) << "mask " << m;
    const auto other = build(50, true, 43);
    for (size_t m = 0; m < 6; ++m)
        EXPECT_NE(first->masks[m], other->masks[m]) << "mask " << m;
    // The three scatters are independent of one another.
    EXPECT_NE(first->masks[0], first->masks[1]);
    EXPECT_NE(first->masks[1], first->masks[2]);
}

TEST(BuildMaskSetTest, SeedsGiveTheSameMaskSetsOnEveryRun)
{
    // Pinned, so that a change of generator, of range mapping or of the order
    // of draws is caught: the same seed must give designers the same map.
    struct Case {
        int chance;
        bool strict;
        uint64_t checksum;
        uint64_t nextDraw; // the generator's next number after the build
    } cases[] = {
        {10, false, 0x4c6c28eb5add3e05ull, 0x469052ce5ca74c4cull},
        {10, true, 0xeff3a4e66f27891full, 0x123c75d7b4b140eeull},
        {50, false, 0x843fb03813f6d261ull, 0xdfed5611ac85e634ull},
        {50, true, 0x9e3313f0301d987bull, 0xcae3f4bb41b05d03ull},
        {90, true, 0xe88033eeeba5927dull, 0x92ca70ef78dc0227ull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Chance " << c.chance << (c.strict ? " Strict" : ""));
        auto set = std::make_unique<MaskSet>();
        RandomSource random(42);
        BuildMaskSet(*set, c.chance, c.strict, random);
        EXPECT_EQ(checksum(*set), c.checksum);
        EXPECT_EQ(random.next64(), c.nextDraw);
    }
}

TEST(BuildMaskSetTest, StrictKeepsTheCountAndLeavesFewerSolitaryHexes)
{
    for (const int chance : {1, 10, 20, 50}) {
        for (const uint64_t seed : {1, 2, 3}) {
            SCOPED_TRACE(testing::Message() << "Chance " << chance << " seed " << seed);
            const auto loose = build(chance, false, seed);
            const auto strict = build(chance, true, seed);
            // The scatters come first and see no Strict pass.
            for (size_t m = 0; m < 3; ++m)
                EXPECT_EQ(strict->masks[m], loose->masks[m]) << "mask " << m;
            int solitaryLoose = 0;
            int solitaryStrict = 0;
            for (size_t m = 3; m < 6; ++m) {
                EXPECT_EQ(selectedCount(strict->masks[m]), maskCount(chance)) << "mask " << m;
                const int before = solitaryCount(loose->masks[m]);
                const int after = solitaryCount(strict->masks[m]);
                EXPECT_LE(after, before) << "mask " << m;
                // The pass does not promise none, but few remain.
                EXPECT_LE(after, 2) << "mask " << m;
                solitaryLoose += before;
                solitaryStrict += after;
            }
            EXPECT_LT(solitaryStrict, solitaryLoose);
        }
    }
}

TEST(BuildMaskSetTest, GrownMasksNeverHaveMorePatchesThanSeeds)
{
    // Without Strict, every hex after the seeds is taken beside a selected
    // one, so it joins a patch that already exists.
    for (const int chance : {1, 5, 20, 60, 99}) {
        SCOPED_TRACE(testing::Message() << "Chance " << chance);
        const auto set = build(chance, false, 9);
        const int count = maskCount(chance);
        const int seeds[] = {count / 2, count / 4, count / 8};
        for (size_t m = 3; m < 6; ++m) {
            EXPECT_LE(patchCount(set->masks[m]), seeds[m - 3]) << "mask " << m;
            EXPECT_LE(solitaryCount(set->masks[m]), seeds[m - 3]) << "mask " << m;
        }
    }
}

TEST(BuildMaskSetTest, HigherGroupingGivesFewerLargerPatches)
{
    for (const uint64_t seed : {1, 2, 3}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        const auto set = build(20, false, seed);
        const int scatter = patchCount(set->masks[0]);
        const int grown3 = patchCount(set->masks[3]);
        const int grown4 = patchCount(set->masks[4]);
        const int grown5 = patchCount(set->masks[5]);
        EXPECT_LT(grown3, scatter);
        EXPECT_LT(grown4, grown3);
        EXPECT_LT(grown5, grown4);
        EXPECT_LT(grown5 * 4, scatter);
    }
}

// The north-west corner of a mask as a picture: '#' selected, '.' not.
std::string cornerPicture(const SelectionMask& mask, int rows, int columns)
{
    std::string picture;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c)
            picture += mask[static_cast<size_t>(r * MapColumns + c)] ? '#' : '.';
        picture += '\n';
    }
    return picture;
}

TEST(BuildMaskSetTest, PicturesOfAScatterAndAGrownMask)
{
    // Chance 30, seed 1: the same share of hexes, scattered in mask 0 and
    // grown into a few large patches from count / 8 seeds in mask 5.
    const auto set = build(30, false, 1);
    EXPECT_EQ(cornerPicture(set->masks[0], 6, 40), "###...#.............#.#..##.#.##..#...##\n"
                                                   ".......#.......#.#.#.#.##..#.....#...##.\n"
                                                   "..#..#.....#....#...........#..#.##..#..\n"
                                                   "#..#..#.#......##...#.....###.......##..\n"
                                                   "#.#..#.##..#....#..#..#.##....#.##......\n"
                                                   "##......##.#..#.#...#..#................\n");
    EXPECT_EQ(cornerPicture(set->masks[5], 6, 40), "....###..................#.......#######\n"
                                                   "....###......###.....#...#.#......#####.\n"
                                                   ".....#......#.#######.##.##.......#...##\n"
                                                   "..........###..#.####...###.............\n"
                                                   ".#.......###....######.#.###.......#....\n"
                                                   ".##.......###..##..##..######..#.##.....\n");
}

TEST(BuildMaskSetTest, ProcessMessagesAfterClearingEachMaskAndEachStrictPass)
{
    struct Case {
        int chance;
        bool strict;
        // After each call, how many hexes each mask held.
        std::vector<std::array<int, 6>> seen;
    };
    const int c = maskCount(5);
    // clang-format off
    const std::vector<Case> cases = {
        {5, false,
         {{0, 0, 0, 0, 0, 0}, {c, 0, 0, 0, 0, 0}, {c, c, 0, 0, 0, 0}, {c, c, c, 0, 0, 0},
          {c, c, c, c, 0, 0}, {c, c, c, c, c, 0}, {c, c, c, c, c, c}}},
        {5, true,
         {{0, 0, 0, 0, 0, 0}, {c, 0, 0, 0, 0, 0}, {c, c, 0, 0, 0, 0}, {c, c, c, 0, 0, 0},
          {c, c, c, c, 0, 0}, {c, c, c, c, 0, 0}, {c, c, c, c, c, 0}, {c, c, c, c, c, 0},
          {c, c, c, c, c, c}, {c, c, c, c, c, c}}},
        {0, true,
         {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0},
          {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0},
          {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}}},
        {100, true, {}},
    };
    // clang-format on
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "Chance " << k.chance << (k.strict ? " Strict" : ""));
        auto set = build(100, false, 1); // every mask starts full
        RandomSource random(6);
        std::vector<std::array<int, 6>> seen;
        std::vector<int> solitaryInMask3;
        BuildMaskSet(*set, k.chance, k.strict, random, [&] {
            std::array<int, 6> counts{};
            for (size_t m = 0; m < 6; ++m)
                counts[m] = selectedCount(set->masks[m]);
            seen.push_back(counts);
            solitaryInMask3.push_back(solitaryCount(set->masks[3]));
        });
        EXPECT_EQ(seen, k.seen);
        if (k.chance == 5 && k.strict) {
            // The fifth call follows the draws of mask 3, the sixth its Strict pass.
            ASSERT_EQ(solitaryInMask3.size(), 10u);
            EXPECT_GT(solitaryInMask3[4], 0);
            EXPECT_LT(solitaryInMask3[5], solitaryInMask3[4]);
        }
    }
}

TEST(GroupingTest, MaskNumbersOfEachGrouping)
{
    struct Case {
        int grouping;
        int primary, secondary, tertiary;
    } cases[] = {{1, 0, 1, 2}, {2, 3, 2, 1}, {3, 4, 3, 0}, {4, 5, 4, 3}};
    auto set = std::make_unique<MaskSet>();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Grouping " << c.grouping);
        EXPECT_EQ(PrimaryMaskNumber(c.grouping), c.primary);
        EXPECT_EQ(SecondaryMaskNumber(c.grouping), c.secondary);
        EXPECT_EQ(TertiaryMaskNumber(c.grouping), c.tertiary);
        const std::set<int> distinct{c.primary, c.secondary, c.tertiary};
        EXPECT_EQ(distinct.size(), 3u);
        EXPECT_EQ(&PrimaryMask(*set, c.grouping), &set->masks[static_cast<size_t>(c.primary)]);
        EXPECT_EQ(&SecondaryMask(*set, c.grouping), &set->masks[static_cast<size_t>(c.secondary)]);
        EXPECT_EQ(&TertiaryMask(*set, c.grouping), &set->masks[static_cast<size_t>(c.tertiary)]);
    }
}

TEST(GroupingTest, ThreeDifferentMasksOfABuildForEveryGrouping)
{
    const auto set = build(40, true, 17);
    for (int g = 1; g <= 4; ++g) {
        SCOPED_TRACE(testing::Message() << "Grouping " << g);
        EXPECT_NE(PrimaryMask(*set, g), SecondaryMask(*set, g));
        EXPECT_NE(PrimaryMask(*set, g), TertiaryMask(*set, g));
        EXPECT_NE(SecondaryMask(*set, g), TertiaryMask(*set, g));
    }
}

} // namespace
} // namespace rutmire::hexgrid
