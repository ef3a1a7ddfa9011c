#include "change_colours.h"

#include <array>

namespace rutmire::render {

namespace {

// One colour per kind, in the order of Change.
constexpr std::array<Rgb, ChangeKinds> ChangeColours{{
    {210, 0, 30},    // impassable added
    {90, 30, 160},   // walls added
    {255, 120, 0},   // lost road
    {0, 150, 30},    // trees added
    {250, 210, 0},   // trees removed
    {110, 55, 10},   // gained mud
    {0, 200, 220},   // lost mud
    {96, 96, 96},    // rough added
    {0, 110, 120},   // trail added
    {0, 60, 200},    // water removed
    {70, 70, 130},   // smoke up
    {150, 180, 255}, // smoke down
    {150, 210, 40},  // trees retyped
    {180, 120, 220}, // tree density
    {230, 0, 230},   // image changed
    {200, 60, 120},  // raised
    {60, 120, 160},  // lowered
    {128, 128, 128}, // other bytes
}};

} // namespace

Rgb changeColour(Change change) { return ChangeColours[static_cast<size_t>(change)]; }

} // namespace rutmire::render
