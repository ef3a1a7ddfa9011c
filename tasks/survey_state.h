// What the survey pass learns about a map that more than one task uses: the
// climate (kept for the life of the program) and the base layer's codes.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "hexgrid/grid.h"
#include "mapfile/image_code.h"

namespace rutmire::tasks {

// Climate counts in the order summer, winter, desert, jungle, rough.
constexpr int ClimateCount = 5;

struct TheatreState {
    // Zeroed at the start of every run.
    std::array<int32_t, ClimateCount> counts{};
    // "summer", "winter", "desert", "jungle" or "rough"; empty until the first
    // detection, and kept from run to run.
    std::string theatre;
    // The hex code that goes with the theatre; valid once this run detected.
    uint8_t theatreCode = 0;
    bool detectedThisRun = false;
};

struct SharedSurvey {
    TheatreState theatre;
    // Each hex's base layer image code as read, for the tasks that copy base
    // images to tree height. baseCodesValid says this run's map supplied them.
    std::array<mapfile::ImageCode, hexgrid::HexCount> baseCodes{};
    bool baseCodesValid = false;
};

} // namespace rutmire::tasks
