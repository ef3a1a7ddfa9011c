#include "selection_mask.h"

#include <algorithm>
#include <cassert>
#include <numeric>

namespace rutmire::hexgrid {

namespace {

constexpr std::array<int, 4> PrimaryByGrouping{0, 3, 4, 5};
constexpr std::array<int, 4> SecondaryByGrouping{1, 2, 3, 4};
constexpr std::array<int, 4> TertiaryByGrouping{2, 1, 0, 3};

int groupingSlot(int grouping)
{
    assert(grouping >= 1 && grouping <= 4);
    return std::clamp(grouping, 1, 4) - 1;
}

void notify(const ProcessMessages& processMessages)
{
    if (processMessages)
        processMessages();
}

void resetPool(std::array<HexIndex, HexCount>& pool)
{
    std::iota(pool.begin(), pool.end(), 0);
}

void drawScatter(SelectionMask& mask, std::array<HexIndex, HexCount>& pool, int32_t count, RandomSource& random)
{
    resetPool(pool);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t j = random.RandomInt(HexCount - i);
        mask[pool[j]] = 1;
        pool[j] = pool[HexCount - 1 - i];
    }
}

// After the seeds a candidate is taken with certainty beside three or more
// selected hexes, about two times in three beside two, one in three beside
// one, and never beside none, so masks grow at the edges of their patches.
bool acceptGrowth(int markedNeighbours, RandomSource& random)
{
    if (markedNeighbours >= 3)
        return true;
    if (markedNeighbours == 2)
        return random.RandomReal() > 0.33;
    if (markedNeighbours == 1)
        return random.RandomReal() > 0.66;
    return false;
}

void drawGrown(SelectionMask& mask, std::array<HexIndex, HexCount>& pool, int32_t count, int32_t seeds,
               RandomSource& random)
{
    resetPool(pool);
    for (int32_t i = 0; i < count; ++i) {
        int32_t j = random.RandomInt(HexCount - i);
        if (i >= seeds) {
            while (!acceptGrowth(CountMarkedNeighbours(mask.data(), pool[j]), random))
                j = random.RandomInt(HexCount - i);
        }
        mask[pool[j]] = 1;
        pool[j] = pool[HexCount - 1 - i];
    }
}

// Moves each solitary selected hex, in increasing order, to an unselected hex
// that touches a selected one; the pool's first 24000 - count entries are the
// unselected hexes. The sweep never looks back, so it lessens solitary hexes
// without promising none are left.
void strictPass(SelectionMask& mask, std::array<HexIndex, HexCount>& pool, int32_t count, RandomSource& random)
{
    const int32_t unselected = HexCount - count;
    for (HexIndex h = 0; h < HexCount; ++h) {
        if (mask[h] != 1 || CountMarkedNeighbours(mask.data(), h) != 0)
            continue;
        int32_t j = random.RandomInt(unselected);
        while (CountMarkedNeighbours(mask.data(), pool[j]) < 1)
            j = random.RandomInt(unselected);
        mask[h] = 0;
        mask[pool[j]] = 1;
        pool[j] = h;
    }
}

} // namespace

void BuildMaskSet(MaskSet& set, int chance, bool strict, RandomSource& random, const ProcessMessages& processMessages)
{
    assert(chance >= 0 && chance <= 100);
    if (chance >= 100) {
        for (SelectionMask& mask : set.masks)
            mask.fill(1);
        return;
    }
    for (SelectionMask& mask : set.masks)
        mask.fill(0);
    notify(processMessages);

    const int32_t count = maskCount(std::max(chance, 0));
    for (int m = 0; m < 3; ++m) {
        drawScatter(set.masks[m], set.candidatePool, count, random);
        notify(processMessages);
    }
    const std::array<int32_t, 3> seeds{count / 2, count / 4, count / 8};
    for (int m = 3; m < MaskCount; ++m) {
        drawGrown(set.masks[m], set.candidatePool, count, seeds[m - 3], random);
        notify(processMessages);
        if (strict) {
            strictPass(set.masks[m], set.candidatePool, count, random);
            notify(processMessages);
        }
    }
}

int PrimaryMaskNumber(int grouping) { return PrimaryByGrouping[groupingSlot(grouping)]; }
int SecondaryMaskNumber(int grouping) { return SecondaryByGrouping[groupingSlot(grouping)]; }
int TertiaryMaskNumber(int grouping) { return TertiaryByGrouping[groupingSlot(grouping)]; }

} // namespace rutmire::hexgrid
