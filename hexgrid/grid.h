// The fixed 240 x 100 hex grid every map uses, and its neighbour rule.
//
// Hexes stand in vertical columns; odd columns sit half a hex further south
// (the "odd-q" offset layout). HexIndex = row * 240 + column, row 0 north,
// column 0 west. Because a row holds an even number of hexes, the column's
// parity is the HexIndex's parity.
#pragma once

#include <array>
#include <cstdint>

namespace rutmire::hexgrid {

constexpr int32_t MapColumns = 240;
constexpr int32_t MapRows = 100;
constexpr int32_t HexCount = MapColumns * MapRows;
constexpr int32_t LastRowStart = HexCount - MapColumns; // 23760

using HexIndex = int32_t;

// The six neighbour slots, counter-clockwise from south. Slots k and
// (k + 3) % 6 point in opposite directions.
enum NeighbourSlot : int { S = 0, SE = 1, NE = 2, N = 3, NW = 4, SW = 5 };
constexpr int NeighbourSlots = 6;
constexpr HexIndex OffMap = -1;

using NeighbourList = std::array<HexIndex, NeighbourSlots>;

// The six neighbours of `hex` (0..23999) in slot order; OffMap where the
// neighbour would lie off the map.
constexpr NeighbourList FindNeighbours(HexIndex hex)
{
    const int32_t column = hex % MapColumns;
    const bool odd = (hex % 2) != 0;
    const bool firstRow = hex < MapColumns;
    const bool lastRow = hex >= LastRowStart;
    const bool eastEdge = column >= MapColumns - 1;
    const bool westEdge = column <= 0;

    NeighbourList list{};
    list[S] = lastRow ? OffMap : hex + MapColumns;
    list[N] = firstRow ? OffMap : hex - MapColumns;
    if (odd) {
        list[SE] = (eastEdge || lastRow) ? OffMap : hex + MapColumns + 1;
        list[NE] = eastEdge ? OffMap : hex + 1;
        list[NW] = westEdge ? OffMap : hex - 1;
        list[SW] = (westEdge || lastRow) ? OffMap : hex + MapColumns - 1;
    } else {
        list[SE] = eastEdge ? OffMap : hex + 1;
        list[NE] = (eastEdge || firstRow) ? OffMap : hex - MapColumns + 1;
        list[NW] = (westEdge || firstRow) ? OffMap : hex - MapColumns - 1;
        list[SW] = westEdge ? OffMap : hex - 1;
    }
    return list;
}

// How many of the hex's existing neighbours are marked (non-zero) in a
// 24000-byte mask. Reads at most six bytes.
inline int CountMarkedNeighbours(const uint8_t* mask, HexIndex hex)
{
    const NeighbourList list = FindNeighbours(hex);
    int marked = 0;
    for (const HexIndex n : list)
        if (n > OffMap && mask[n] != 0)
            ++marked;
    return marked;
}

} // namespace rutmire::hexgrid
