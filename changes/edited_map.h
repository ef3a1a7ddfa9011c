// Both maps of a run in little more memory than one: the per-hex sections as
// the run wrote them, and of the map it read only the entries it replaced. A
// run changes some hexes of a few sections and copies the rest as stored, so
// a second whole copy would mostly repeat the first.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "map_layers.h"
#include "hexgrid/grid.h"

namespace rutmire::changes {

class EditedMap {
public:
    // The entries of one per-hex section that differ between the two maps:
    // a bit per hex, and the entries as read, in hex order.
    struct ReplacedEntries {
        std::vector<uint64_t> hexes; // empty where no entry differs
        std::vector<uint8_t> entries;

        bool replaced(hexgrid::HexIndex hex) const
        {
            return !hexes.empty() && ((hexes[static_cast<size_t>(hex) / 64] >> (hex % 64)) & 1) != 0;
        }
    };

    EditedMap() = default;

    // A section as read. As MapLayers keeps them, only the first section of
    // each per-hex type counts, here and in sectionWritten.
    void sectionRead(int32_t sectionType, std::span<const uint8_t> payload);
    // The section last read, as written: the task's changes in it, or the
    // same bytes again.
    void sectionWritten(int32_t sectionType, std::span<const uint8_t> payload);
    // As a new EditedMap, keeping its memory.
    void clear();

    // The map as written.
    const MapLayers& writtenMap() const { return m_written; }
    // The map as written, moved out; what is left is as a new EditedMap.
    MapLayers takeWrittenMap();
    // The map as read, made whole again.
    MapLayers readMap() const;
    // Where the map as read differs from the one written, in a section type.
    const ReplacedEntries& replaced(int32_t sectionType) const;

private:
    enum class Seen : uint8_t { No, Read, Written };

    MapLayers m_written;
    std::array<ReplacedEntries, PerHexSectionTypes.size()> m_replaced;
    std::array<Seen, PerHexSectionTypes.size()> m_seen{};
};

} // namespace rutmire::changes
