// Theatre detection counts, over the base layer, the hexes whose image lies
// on each climate's two pages (summer 0-1, winter 10-11, desert 20-21,
// jungle 70-71, rough 76-77). There is no test for an absent image: the code
// 0xFFFF gives page 6, which no climate counts. Counts accumulate over every
// base layer of the map, and each one decides again.
#include "theatre.h"

#include <array>
#include <string_view>

#include "mapfile/image_code.h"
#include "mapfile/section_types.h"

namespace rutmire::tasks {

namespace {

// climate, first page, second page, name, hex code
struct Climate {
    uint8_t firstPage;
    uint8_t secondPage;
    std::string_view name;
    uint8_t theatreCode;
};
constexpr std::array<Climate, ClimateCount> Climates{{
    {0, 1, "summer", 4},
    {10, 11, "winter", 21},
    {20, 21, "desert", 39},
    {70, 71, "jungle", 119},
    {76, 77, "rough", 123},
}};

// The climate counted for each page byte, or -1.
constexpr std::array<int8_t, 256> climateByPage = [] {
    std::array<int8_t, 256> table{};
    table.fill(-1);
    for (int c = 0; c < ClimateCount; ++c) {
        table[Climates[c].firstPage] = static_cast<int8_t>(c);
        table[Climates[c].secondPage] = static_cast<int8_t>(c);
    }
    return table;
}();

} // namespace

uint8_t theatreCodeFor(int climate) { return Climates[climate].theatreCode; }

bool DetectTheatre(TheatreState& state, const Payload& baseLayer)
{
    if (baseLayer.length < mapfile::ImageLayerBytes)
        return false;
    const mapfile::ImageLayer layer(baseLayer.bytes);
    for (int h = 0; h < hexgrid::HexCount; ++h) {
        const int climate = climateByPage[mapfile::ImagePage(layer.code(h))];
        if (climate >= 0)
            ++state.counts[climate];
    }
    // The largest count wins; a climate later in the order needs strictly more.
    int chosen = 0;
    for (int c = 1; c < ClimateCount; ++c)
        if (state.counts[c] > state.counts[chosen])
            chosen = c;
    state.theatre = std::string(Climates[chosen].name);
    state.theatreCode = Climates[chosen].theatreCode;
    state.detectedThisRun = true;
    return true;
}

} // namespace rutmire::tasks
