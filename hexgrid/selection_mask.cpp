#include "selection_mask.h"

#include <algorithm>
#include <cassert>
#include <numeric>

namespace rutmire::hexgrid {

namespace {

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

// The number of selected neighbours of every hex of the mask being drawn,
// kept up to date as hexes are selected and cleared. It always equals
// CountMarkedNeighbours(mask, h); keeping it lets a try read one byte instead
// of computing six neighbours, which is most of the work of a build.
class MarkedNeighbourCounts {
public:
    MarkedNeighbourCounts() { m_counts.fill(0); }

    int operator[](HexIndex hex) const { return m_counts[static_cast<size_t>(hex)]; }

    void select(HexIndex hex) { adjust(hex, +1); }
    void deselect(HexIndex hex) { adjust(hex, -1); }

private:
    // Away from the map's edges the six neighbours lie at fixed offsets that
    // depend only on the column's parity (the same slots FindNeighbours
    // gives); edge hexes, about one in thirty-five, take the general rule.
    static constexpr std::array<int32_t, NeighbourSlots> EvenColumnOffsets{
        MapColumns, 1, 1 - MapColumns, -MapColumns, -MapColumns - 1, -1};
    static constexpr std::array<int32_t, NeighbourSlots> OddColumnOffsets{
        MapColumns, MapColumns + 1, 1, -MapColumns, -1, MapColumns - 1};

    void adjust(HexIndex hex, int by)
    {
        const int32_t column = hex % MapColumns;
        if (column > 0 && column < MapColumns - 1 && hex >= MapColumns && hex < LastRowStart) {
            const auto& offsets = (hex & 1) != 0 ? OddColumnOffsets : EvenColumnOffsets;
            uint8_t* around = m_counts.data() + hex;
            for (const int32_t offset : offsets)
                around[offset] = static_cast<uint8_t>(around[offset] + by);
            return;
        }
        for (const HexIndex n : FindNeighbours(hex))
            if (n != OffMap)
                m_counts[static_cast<size_t>(n)] = static_cast<uint8_t>(m_counts[static_cast<size_t>(n)] + by);
    }

    std::array<uint8_t, HexCount> m_counts;
};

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

void drawGrown(SelectionMask& mask, std::array<HexIndex, HexCount>& pool, MarkedNeighbourCounts& marked,
               int32_t count, int32_t seeds, RandomSource& random)
{
    resetPool(pool);
    for (int32_t i = 0; i < count; ++i) {
        int32_t j = random.RandomInt(HexCount - i);
        if (i >= seeds) {
            while (!acceptGrowth(marked[pool[j]], random))
                j = random.RandomInt(HexCount - i);
        }
        const HexIndex taken = pool[j];
        mask[taken] = 1;
        marked.select(taken);
        pool[j] = pool[HexCount - 1 - i];
    }
}

// Moves each solitary selected hex, in increasing order, to an unselected hex
// that touches a selected one; the pool's first 24000 - count entries are the
// unselected hexes. The sweep never looks back, so it lessens solitary hexes
// without promising none are left.
void strictPass(SelectionMask& mask, std::array<HexIndex, HexCount>& pool, MarkedNeighbourCounts& marked,
                int32_t count, RandomSource& random)
{
    const int32_t unselected = HexCount - count;
    for (HexIndex h = 0; h < HexCount; ++h) {
        // Both tests at once: at middling Chances about half the hexes are
        // selected, and a branch on that alone would be a coin toss.
        const bool solitary = (mask[h] == 1) & (marked[h] == 0);
        if (!solitary)
            continue;
        // The candidate's neighbours are counted while h is still selected.
        int32_t j = random.RandomInt(unselected);
        while (marked[pool[j]] < 1)
            j = random.RandomInt(unselected);
        const HexIndex taken = pool[j];
        mask[h] = 0;
        marked.deselect(h);
        mask[taken] = 1;
        marked.select(taken);
        pool[j] = h;
    }
}

} // namespace

void BuildMaskSet(MaskSet& set, int chance, bool strict, RandomSource& random, const ProcessMessages& processMessages,
                  int masksDrawn)
{
    assert(chance >= 0 && chance <= 100);
    assert(masksDrawn >= 0 && masksDrawn <= MaskCount);
    const int drawn = std::clamp(masksDrawn, 0, MaskCount);
    if (chance >= 100) {
        for (int m = 0; m < MaskCount; ++m)
            set.masks[m].fill(m < drawn ? 1 : 0);
        return;
    }
    for (SelectionMask& mask : set.masks)
        mask.fill(0);
    notify(processMessages);

    const int32_t count = maskCount(std::max(chance, 0));
    // The draws work on a local copy of the generator, so that its state
    // stays in registers instead of being reloaded after every mask write; it
    // is handed back before the window may run, so the sequence is the same.
    RandomSource local = random;
    for (int m = 0; m < std::min(drawn, 3); ++m) {
        drawScatter(set.masks[m], set.candidatePool, count, local);
        random = local;
        notify(processMessages);
        local = random;
    }
    const std::array<int32_t, 3> seeds{count / 2, count / 4, count / 8};
    for (int m = 3; m < drawn; ++m) {
        MarkedNeighbourCounts marked;
        drawGrown(set.masks[m], set.candidatePool, marked, count, seeds[m - 3], local);
        random = local;
        notify(processMessages);
        local = random;
        if (strict) {
            strictPass(set.masks[m], set.candidatePool, marked, count, local);
            random = local;
            notify(processMessages);
            local = random;
        }
    }
}

} // namespace rutmire::hexgrid
