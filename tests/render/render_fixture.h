// Maps for the renderer's tests, built in memory: a flat summer map of clear
// hexes at 0 m whose payloads a test edits hex by hex, then hands over as
// MapLayers.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <vector>

#include "mapfile/attribute_record.h"
#include "mapfile/image_code.h"
#include "mapgen/map_generator.h"
#include "render/hex_look.h"
#include "render/map_layers.h"

namespace rutmire::render {

inline std::ostream& operator<<(std::ostream& out, Rgb c)
{
    return out << "rgb(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ")";
}

namespace testing {

struct MapDraft {
    MapDraft()
    {
        for (int32_t type = 2; type <= 7; ++type)
            images[static_cast<size_t>(type - 2)] =
                mapgen::blankImageLayer(type == 2 ? mapfile::makeImageCode(0, 3) : mapfile::NoImage);
    }

    mapfile::ImageLayer layer(int32_t type) { return mapfile::ImageLayer(images[static_cast<size_t>(type - 2)].data()); }
    mapfile::ImageCode code(int32_t type, int hex) const
    {
        const std::vector<uint8_t>& bytes = images[static_cast<size_t>(type - 2)];
        return mapfile::ImageCode{bytes[2 * static_cast<size_t>(hex)], bytes[2 * static_cast<size_t>(hex) + 1]};
    }
    mapfile::AttributeRecord record(int hex) { return mapfile::AttributeLayer(attributes.data()).record(hex); }
    void setBase(int hex, int page, int index = 3) { layer(2).setCode(hex, mapfile::makeImageCode(page, index)); }

    MapLayers layers() const
    {
        MapLayers map;
        for (int32_t type = 2; type <= 7; ++type)
            map.takeSection(type, images[static_cast<size_t>(type - 2)]);
        map.takeSection(8, attributes);
        map.takeSection(28, imageLists);
        map.takeSection(29, hexCodes);
        return map;
    }

    std::array<std::vector<uint8_t>, 6> images; // section types 2..7
    std::vector<uint8_t> attributes = mapgen::blankAttributeLayer();
    std::vector<uint8_t> imageLists = mapgen::blankImageListLayer();
    std::vector<uint8_t> hexCodes = mapgen::blankHexCodeLayer(1);
};

} // namespace testing
} // namespace rutmire::render
