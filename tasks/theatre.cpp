// Theatre detection counts, over the base layer, the hexes whose image lies
// on each climate's two ground pages (mapfile/climate.h: summer 0-1, winter
// 10-11, desert 20-21, jungle 70-71, rough 76-77). There is no test for an
// absent image: the code 0xFFFF gives page 6, which no climate counts. Counts
// accumulate over every base layer of the map, and each one decides again.
#include "theatre.h"

#include <array>
#include <cassert>

#include "mapfile/climate.h"
#include "mapfile/image_code.h"
#include "mapfile/section_types.h"

namespace rutmire::tasks {

namespace {

using mapfile::Climate;
using mapfile::ClimateCount;

// The climate counted for each page byte, or -1.
constexpr std::array<int8_t, 256> climateByPage = [] {
    std::array<int8_t, 256> table{};
    for (int page = 0; page < 256; ++page) {
        const auto climate = mapfile::climateOfPage(static_cast<uint8_t>(page));
        table[static_cast<size_t>(page)] = climate ? static_cast<int8_t>(*climate) : int8_t{-1};
    }
    return table;
}();

} // namespace

void DetectTheatre(TheatreState& state, const Payload& baseLayer)
{
    assert(baseLayer.length >= mapfile::ImageLayerBytes);
    const mapfile::ImageLayer layer(baseLayer.bytes);
    for (int h = 0; h < hexgrid::HexCount; ++h) {
        const int climate = climateByPage[mapfile::ImagePage(layer.code(h))];
        if (climate >= 0)
            ++state.counts[static_cast<size_t>(climate)];
    }
    // The largest count wins; a climate later in the order needs strictly more.
    int chosen = 0;
    for (int c = 1; c < ClimateCount; ++c)
        if (state.counts[static_cast<size_t>(c)] > state.counts[static_cast<size_t>(chosen)])
            chosen = c;
    state.theatre = mapfile::AllClimates[static_cast<size_t>(chosen)];
    state.detectedThisRun = true;
}

} // namespace rutmire::tasks
