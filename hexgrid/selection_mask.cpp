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

void resetPool(std::array<HexIndex, HexCount>& pool) { std::iota(pool.begin(), pool.end(), 0); }

void drawScatter(SelectionMask& mask, std::array<HexIndex, HexCount>& pool, int32_t count, RandomSource& random)
{
    resetPool(pool);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t j = random.RandomInt(HexCount - i);
        mask[pool[j]] = 1;
        pool[j] = pool[HexCount - 1 - i];
    }
}

// The grown masks are drawn on a sheet one hex larger than the map all round,
// one byte per place: the number of selected neighbours (0..6) in the low
// bits and Taken for a selected hex or a place off the map. A try reads one
// byte of a 24 KB sheet that stays in the processor's nearest cache, where
// drawing from the candidate pool read the pool and then the counts; the
// ring off the map makes every place's six neighbours fixed offsets.
constexpr int32_t SheetColumns = MapColumns + 2;
constexpr int32_t SheetPlaces = SheetColumns * (MapRows + 2);
constexpr uint8_t Taken = 8;
static_assert(SheetPlaces == GrownSheetBytes);

constexpr int32_t placeOf(HexIndex hex) { return (hex / MapColumns + 1) * SheetColumns + hex % MapColumns + 1; }

void clearSheet(GrownSheet& sheet)
{
    sheet.fill(Taken);
    for (int32_t row = 0; row < MapRows; ++row)
        std::fill_n(sheet.begin() + placeOf(row * MapColumns), MapColumns, uint8_t{0});
}

// Adds `by` to the counts of the six neighbours of `place`: the hexes above
// and below, the two beside it in its own row, and two in the row next to it
// beside those, south for an odd column and north for an even one. A row of
// the sheet holds an even number of places, so a place's parity tells its
// column's: odd columns stand on even places.
void adjustNeighbours(GrownSheet& sheet, int32_t place, int by)
{
    const int32_t otherRow = SheetColumns - 2 * SheetColumns * (place & 1);
    uint8_t* at = sheet.data() + place;
    const auto add = [by](uint8_t& count) { count = static_cast<uint8_t>(count + by); };
    add(at[SheetColumns]);
    add(at[-SheetColumns]);
    add(at[1]);
    add(at[-1]);
    add(at[otherRow + 1]);
    add(at[otherRow - 1]);
}

void take(GrownSheet& sheet, int32_t place)
{
    sheet[static_cast<size_t>(place)] |= Taken;
    adjustNeighbours(sheet, place, +1);
}

void release(GrownSheet& sheet, int32_t place)
{
    sheet[static_cast<size_t>(place)] &= static_cast<uint8_t>(~Taken);
    adjustNeighbours(sheet, place, -1);
}

// After the seeds a candidate is taken with certainty beside three or more
// selected hexes, about two times in three beside two, one in three beside
// one, and never beside none, so masks grow at the edges of their patches.
// The chance is that of RandomReal() > 0.33 (beside two) and > 0.66 (beside
// one): RandomReal() is k / 2^53 for the top 53 bits k of a draw, and k / 2^53
// > x exactly when k > floor(x * 2^53). Taken places and those off the map
// are never taken.
constexpr int64_t above(double real)
{
    // floor(real * 2^53) for 0 <= real < 1, without <cmath>'s floor, which
    // is not constexpr: the product is exact and below 2^53.
    return static_cast<int64_t>(real * 0x1.0p53);
}

// The limit above which a draw takes a place, by the place's byte: its
// count of selected neighbours, with Taken for a place that is never taken.
constexpr std::array<int64_t, 16> TakenAbove = [] {
    std::array<int64_t, 16> limits{};
    for (int64_t& limit : limits)
        limit = int64_t{1} << 53; // never
    limits[1] = above(0.66);
    limits[2] = above(0.33);
    for (int n = 3; n <= 6; ++n)
        limits[static_cast<size_t>(n)] = -1; // always
    return limits;
}();

// One try at a place: taken when the top 53 bits of a fresh draw exceed the
// place's limit. The draw is made whatever the place holds, so that a try
// costs one branch.
bool tryPlace(uint8_t state, RandomSource& random)
{
    return static_cast<int64_t>(random.next64() >> 11) > TakenAbove[state];
}

// While at least this many hexes are unselected, a try draws a place of the
// whole sheet, and at most about half the tries land where nothing can be
// taken; below it the unselected hexes are listed and drawn from the list.
constexpr int32_t SheetDrawsDownTo = HexCount / 2;

// Lists the unselected places of the sheet, in HexIndex order, in `pool`
// (which then holds places of the sheet, not HexIndex values).
int32_t listUnselected(const GrownSheet& sheet, std::array<HexIndex, HexCount>& pool)
{
    int32_t listed = 0;
    for (HexIndex hex = 0; hex < HexCount; ++hex) {
        const int32_t place = placeOf(hex);
        if (sheet[static_cast<size_t>(place)] < Taken)
            pool[static_cast<size_t>(listed++)] = place;
    }
    return listed;
}

// Draws a grown mask on the sheet: `seeds` hexes uniformly among the
// unselected ones, then the rest by growth. Returns how many of the pool's
// entries list the unselected places (0 when the pool was not used).
int32_t drawGrown(GrownSheet& sheet, std::array<HexIndex, HexCount>& pool, int32_t count, int32_t seeds,
                  RandomSource& random)
{
    clearSheet(sheet);
    int32_t i = 0;
    for (; i < seeds && HexCount - i >= SheetDrawsDownTo; ++i) {
        int32_t place = random.RandomInt(SheetPlaces);
        while (sheet[static_cast<size_t>(place)] >= Taken)
            place = random.RandomInt(SheetPlaces);
        take(sheet, place);
    }
    for (; i < count && HexCount - i >= SheetDrawsDownTo; ++i) {
        int32_t place = random.RandomInt(SheetPlaces);
        while (!tryPlace(sheet[static_cast<size_t>(place)], random))
            place = random.RandomInt(SheetPlaces);
        take(sheet, place);
    }
    if (i == count)
        return 0;
    int32_t listed = listUnselected(sheet, pool);
    for (; i < count; ++i) {
        int32_t j = random.RandomInt(listed);
        if (i >= seeds) {
            while (!tryPlace(sheet[static_cast<size_t>(pool[static_cast<size_t>(j)])], random))
                j = random.RandomInt(listed);
        }
        take(sheet, pool[static_cast<size_t>(j)]);
        pool[static_cast<size_t>(j)] = pool[static_cast<size_t>(--listed)];
    }
    return listed;
}

// Moves each solitary selected hex, in increasing order, to an unselected hex
// that touches a selected one (counted while the solitary hex is still
// selected). The sweep never looks back, so it lessens solitary hexes
// without promising none are left. `listed` is what drawGrown returned.
void strictPass(GrownSheet& sheet, std::array<HexIndex, HexCount>& pool, int32_t count, int32_t listed,
                RandomSource& random)
{
    const bool fromSheet = HexCount - count >= SheetDrawsDownTo;
    if (!fromSheet && listed == 0)
        listed = listUnselected(sheet, pool);
    // An unselected place with a selected neighbour: a count of 1..6 and not Taken.
    const auto qualifies = [](uint8_t state) { return ((0x7Eu >> state) & 1u) != 0; };
    for (int32_t row = 0; row < MapRows; ++row) {
        const int32_t first = placeOf(row * MapColumns);
        for (int32_t place = first; place < first + MapColumns; ++place) {
            if (sheet[static_cast<size_t>(place)] != Taken)
                continue;
            if (fromSheet) {
                int32_t candidate = random.RandomInt(SheetPlaces);
                while (!qualifies(sheet[static_cast<size_t>(candidate)]))
                    candidate = random.RandomInt(SheetPlaces);
                release(sheet, place);
                take(sheet, candidate);
            } else {
                int32_t j = random.RandomInt(listed);
                while (!qualifies(sheet[static_cast<size_t>(pool[static_cast<size_t>(j)])]))
                    j = random.RandomInt(listed);
                release(sheet, place);
                take(sheet, pool[static_cast<size_t>(j)]);
                pool[static_cast<size_t>(j)] = place;
            }
        }
    }
}

void copyToMask(const GrownSheet& sheet, SelectionMask& mask)
{
    for (int32_t row = 0; row < MapRows; ++row) {
        const uint8_t* from = sheet.data() + placeOf(row * MapColumns);
        uint8_t* to = mask.data() + row * MapColumns;
        for (int32_t column = 0; column < MapColumns; ++column)
            to[column] = static_cast<uint8_t>(from[column] >> 3);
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
        const int32_t listed = drawGrown(set.grownSheet, set.candidatePool, count, seeds[m - 3], local);
        copyToMask(set.grownSheet, set.masks[m]);
        random = local;
        notify(processMessages);
        local = random;
        if (strict) {
            strictPass(set.grownSheet, set.candidatePool, count, listed, local);
            copyToMask(set.grownSheet, set.masks[m]);
            random = local;
            notify(processMessages);
            local = random;
        }
    }
}

} // namespace rutmire::hexgrid
