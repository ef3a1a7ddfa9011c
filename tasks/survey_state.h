// What the survey pass learns about a map that more than one task uses: the
// climate (kept for the life of the program) and the base layer's codes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "hexgrid/grid.h"
#include "mapfile/climate.h"
#include "mapfile/image_code.h"

namespace rutmire::tasks {

struct TheatreState {
    // Base hexes counted for each climate, in the order of mapfile::Climate;
    // zeroed at the start of every run.
    std::array<int32_t, mapfile::ClimateCount> counts{};
    // None until the first detection, and kept from run to run.
    std::optional<mapfile::Climate> theatre;
    bool detectedThisRun = false;
};

struct SharedSurvey {
    TheatreState theatre;
    // Each hex's base layer image code as read, for the tasks that copy base
    // images to tree height. baseCodesValid says this run's map supplied them.
    // Empty until a task first notes them: a program that runs only the
    // other tasks never sets them up.
    std::vector<mapfile::ImageCode> baseCodes;
    bool baseCodesValid = false;

    void noteBaseCodes(const mapfile::ImageLayer& base)
    {
        baseCodes.resize(static_cast<size_t>(hexgrid::HexCount));
        for (hexgrid::HexIndex hex = 0; hex < hexgrid::HexCount; ++hex)
            baseCodes[static_cast<size_t>(hex)] = base.code(hex);
        baseCodesValid = true;
    }
};

} // namespace rutmire::tasks
