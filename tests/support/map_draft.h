// Maps built in memory for the tests of what a map shows and what differs
// between two: a flat summer map of clear hexes at 0 m (or a generated one)
// whose payloads a test edits hex by hex, then hands over as MapLayers.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "changes/map_layers.h"
#include "mapfile/attribute_record.h"
#include "mapfile/image_code.h"
#include "mapgen/map_generator.h"

namespace rutmire::testing {

struct MapDraft {
    MapDraft()
    {
        for (int32_t type = 2; type <= 7; ++type)
            images[static_cast<size_t>(type - 2)] =
                mapgen::blankImageLayer(type == 2 ? mapfile::makeImageCode(0, 3) : mapfile::NoImage);
    }

    mapfile::ImageLayer layer(int32_t type)
    {
        return mapfile::ImageLayer(images[static_cast<size_t>(type - 2)].data());
    }
    mapfile::ImageCode code(int32_t type, int hex) const
    {
        const std::vector<uint8_t>& bytes = images[static_cast<size_t>(type - 2)];
        return mapfile::ImageCode{bytes[2 * static_cast<size_t>(hex)], bytes[2 * static_cast<size_t>(hex) + 1]};
    }
    mapfile::AttributeRecord record(int hex) { return mapfile::AttributeLayer(attributes.data()).record(hex); }
    void setBase(int hex, int page, int index = 3) { layer(2).setCode(hex, mapfile::makeImageCode(page, index)); }

    changes::MapLayers layers() const
    {
        changes::MapLayers map;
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

// A generated map as MapLayers, and as a draft whose payloads can be edited.
inline MapDraft generatedDraft(uint64_t seed)
{
    mapgen::MapGenOptions options;
    options.seed = seed;
    const mapgen::GeneratedMap generated = mapgen::GenerateMapSections(options);
    MapDraft draft;
    for (int32_t type = 2; type <= 7; ++type)
        draft.images[static_cast<size_t>(type - 2)] = generated.find(type)->payload;
    draft.attributes = generated.find(8)->payload;
    draft.imageLists = generated.find(28)->payload;
    draft.hexCodes = generated.find(29)->payload;
    return draft;
}

// A map's bytes as the text a stream reads them from.
inline std::string asString(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

} // namespace rutmire::testing
