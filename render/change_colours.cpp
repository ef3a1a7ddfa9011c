#include "change_colours.h"

#include <array>

namespace rutmire::render {

namespace {

// One colour per kind, in the order of Change. The colours of kinds a run
// makes together or that undo each other stand apart, and each stands out on
// the faded map, also as seen with the common forms of colour blindness
// (tests/render/colour_vision_test.cpp).
constexpr std::array<Rgb, ChangeKinds> ChangeColours{{
    {211, 28, 16},   // impassable added
    {98, 40, 164},   // walls added
    {239, 88, 8},    // lost road
    {16, 106, 48},   // trees added
    {238, 226, 0},   // trees removed
    {74, 47, 40},    // gained mud
    {44, 220, 227},  // lost mud
    {84, 68, 132},   // rough added
    {4, 86, 92},     // trail added
    {48, 36, 152},   // water removed
    {90, 86, 98},    // smoke up
    {130, 172, 255}, // smoke down
    {170, 162, 72},  // trees retyped
    {136, 108, 231}, // tree density
    {235, 24, 183},  // image changed
    {232, 28, 92},   // raised
    {52, 116, 196},  // lowered
    {128, 128, 128}, // other bytes
}};

} // namespace

Rgb changeColour(Change change) { return ChangeColours[static_cast<size_t>(change)]; }

} // namespace rutmire::render
