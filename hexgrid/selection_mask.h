// The six selection masks drawn at the start of every run from the Chance
// option, and the Grouping rule that picks which of them an operation uses.
//
// Masks 0..2 are uniform scatters; masks 3..5 are grown from count/2, count/4
// and count/8 seeds, so that higher Grouping gives fewer, larger patches.
// Every mask holds exactly Chance * 24000 / 100 selected hexes.
//
// A grown mask's seeds are drawn uniformly among the unselected hexes; after
// them, each try draws an unselected hex uniformly and takes it with a chance
// set by its selected neighbours (always beside three or more, about two in
// three beside two, one in three beside one, never beside none). The tries
// draw a place of the map with a ring off it and pass over places that are
// off the map or selected, which is the same as drawing among the unselected
// hexes; once fewer than half the hexes are unselected they draw from a list
// of them instead. The same seed gives the same masks with every compiler,
// but not across versions that draw them differently.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <functional>

#include "grid.h"
#include "random_source.h"

namespace rutmire::hexgrid {

// One byte per hex: 1 selected, 0 not.
using SelectionMask = std::array<uint8_t, HexCount>;

constexpr int MaskCount = 6;

// The map with a ring of places off it all round, on which the grown masks
// are drawn.
constexpr int32_t GrownSheetBytes = (MapColumns + 2) * (MapRows + 2);
using GrownSheet = std::array<uint8_t, GrownSheetBytes>;

struct MaskSet {
    std::array<SelectionMask, MaskCount> masks{};
    // Scratch for the draws, kept here so that a build allocates nothing.
    std::array<HexIndex, HexCount> candidatePool{};
    GrownSheet grownSheet{};
};

// Lets a window process its pending messages during a long build.
using ProcessMessages = std::function<void()>;

// Number of hexes each mask selects for a Chance of 0..100.
constexpr int32_t maskCount(int chance) { return chance * HexCount / 100; }

// Draws masks 0 .. masksDrawn - 1 in order, each from the draws the one
// before it left, so they come out the same whatever `masksDrawn` (0..6) is;
// the masks after them are cleared. A run draws only the masks its task
// consults, unless the task draws from `random` after the masks. At Chance
// 100 every mask drawn is all ones and nothing is drawn from `random`. The
// Strict pass (moving solitary hexes of masks 3..5 next to other selected
// hexes) runs when `strict` is true; the caller decides that from whether its
// Strict box is shown and checked. `processMessages`, when set, is called
// after clearing the masks, after each mask's draws and after each Strict
// pass.
void BuildMaskSet(MaskSet& set, int chance, bool strict, RandomSource& random,
                  const ProcessMessages& processMessages = {}, int masksDrawn = MaskCount);

namespace detail {
inline constexpr std::array<int, 4> PrimaryByGrouping{0, 3, 4, 5};
inline constexpr std::array<int, 4> SecondaryByGrouping{1, 2, 3, 4};
inline constexpr std::array<int, 4> TertiaryByGrouping{2, 1, 0, 3};
constexpr size_t groupingSlot(int grouping)
{
    assert(grouping >= 1 && grouping <= 4);
    return static_cast<size_t>(grouping < 1 ? 1 : grouping > 4 ? 4 : grouping) - 1;
}
} // namespace detail

// The mask numbers Grouping g (1..4) selects for a task's first, second and
// third operation; three different masks for every g.
constexpr int PrimaryMaskNumber(int grouping) { return detail::PrimaryByGrouping[detail::groupingSlot(grouping)]; }
constexpr int SecondaryMaskNumber(int grouping) { return detail::SecondaryByGrouping[detail::groupingSlot(grouping)]; }
constexpr int TertiaryMaskNumber(int grouping) { return detail::TertiaryByGrouping[detail::groupingSlot(grouping)]; }

inline const SelectionMask& PrimaryMask(const MaskSet& set, int grouping)
{
    return set.masks[PrimaryMaskNumber(grouping)];
}
inline const SelectionMask& SecondaryMask(const MaskSet& set, int grouping)
{
    return set.masks[SecondaryMaskNumber(grouping)];
}
inline const SelectionMask& TertiaryMask(const MaskSet& set, int grouping)
{
    return set.masks[TertiaryMaskNumber(grouping)];
}

} // namespace rutmire::hexgrid
