// One map's per-hex sections, decoded for comparing and drawing: the image
// layers (section types 2 to 7), the attribute records (8), the image lists
// (28) and the hex codes (29). Nothing here is ever written back.
#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <memory>
#include <span>
#include <vector>

#include "hexgrid/grid.h"
#include "mapfile/attribute_record.h"
#include "mapfile/image_code.h"
#include "mapfile/section_types.h"

namespace rutmire::changes {

// The per-hex section types, in the order they are compared.
inline constexpr std::array<int32_t, 9> PerHexSectionTypes{2, 3, 4, 5, 6, 7, 8, 28, 29};

constexpr bool isPerHexSectionType(int32_t sectionType)
{
    return std::find(PerHexSectionTypes.begin(), PerHexSectionTypes.end(), sectionType) != PerHexSectionTypes.end();
}

// Bytes one hex takes in a section of that type (2, 20, 14 or 1), or 0 for a
// type with no per-hex layout.
constexpr int entryBytes(int32_t sectionType) { return mapfile::layoutBytes(sectionType) / mapfile::LayoutHexCount; }

class MapLayers {
public:
    // A map with none of its per-hex sections: every image layer NoImage,
    // every record zero. Nothing is held until a section is taken.
    MapLayers() = default;

    // Keeps the first section of each per-hex type. A payload shorter than
    // its layout is kept as far as it goes; the hexes beyond hold NoImage or
    // zero bytes, as if the section were missing there. Bytes beyond the
    // layout are ignored.
    void takeSection(int32_t sectionType, std::span<const uint8_t> payload);
    // As a new MapLayers, keeping its memory.
    void clear();

    bool hasSection(int32_t sectionType) const { return m_present[slot(sectionType)]; }

    mapfile::ImageCode imageCode(int32_t sectionType, hexgrid::HexIndex hex) const;
    // A view of the hex's record; the view must not be written through.
    mapfile::AttributeRecord record(hexgrid::HexIndex hex) const;
    uint8_t hexCode(hexgrid::HexIndex hex) const
    {
        return layer(mapfile::SectionType::HexCodes)[static_cast<size_t>(hex)];
    }
    // The hex's bytes in a per-hex section: entryBytes(sectionType) of them.
    std::span<const uint8_t> entry(int32_t sectionType, hexgrid::HexIndex hex) const
    {
        const auto size = static_cast<size_t>(entryBytes(sectionType));
        return layer(sectionType).subspan(size * static_cast<size_t>(hex), size);
    }
    // The whole section as kept: entryBytes(sectionType) bytes per hex; for a
    // missing section, what a missing one holds.
    std::span<const uint8_t> layer(int32_t sectionType) const
    {
        const size_t i = slot(sectionType);
        return m_present[i] ? std::span<const uint8_t>(m_layers[i].get(), layoutSize(sectionType))
                            : absentLayer(sectionType);
    }

private:
    // Writes the sections it holds in place, where the run wrote them over.
    friend class EditedMap;

    static size_t layoutSize(int32_t sectionType) { return static_cast<size_t>(mapfile::layoutBytes(sectionType)); }
    // Where the type stands in PerHexSectionTypes.
    static constexpr size_t slot(int32_t sectionType)
    {
        for (size_t i = 0; i < PerHexSectionTypes.size(); ++i)
            if (PerHexSectionTypes[i] == sectionType)
                return i;
        assert(!"not a per-hex section type");
        return 0;
    }
    // A whole layer of what a missing section holds: NoImage in the image
    // layers, zero bytes elsewhere; one for the program, never written.
    static std::span<const uint8_t> absentLayer(int32_t sectionType);

    // The section as kept, layoutBytes of its type, where m_present says so.
    // Made when a section of its type is first taken and kept for the next
    // map; left unfilled until then, as every byte is written at once.
    std::array<std::unique_ptr<uint8_t[]>, PerHexSectionTypes.size()> m_layers;
    std::array<bool, PerHexSectionTypes.size()> m_present{};
};

// Reads a whole map as the run does, section by section. Throws
// mapfile::MapFileError for a damaged map and std::ios_base::failure when
// the stream fails.
MapLayers ReadMapLayers(std::istream& in);
// As above for a file, with messages that name it ("a.dat is damaged:
// section 3 at offset 96104: ..."): throws mapfile::MapFileError for a
// damaged map and std::runtime_error when it cannot be opened or read. Only
// a regular file is read; a folder, a pipe or a device is refused at once.
MapLayers ReadMapLayers(const std::filesystem::path& file);

} // namespace rutmire::changes
