// The colour each kind of change is drawn in, and which kinds are drawn as a
// tint over the map: the palette of the comparison pictures.
#pragma once

#include "hex_look.h"
#include "map_comparison.h"

namespace rutmire::render {

// Raising, lowering and other bytes are drawn as a tint over the map rather
// than in their own colour, so that a map raised all over still shows its
// ground under the marks of the other changes.
constexpr bool isTintChange(Change change)
{
    return change == Change::Raised || change == Change::Lowered || change == Change::OtherBytes;
}

Rgb changeColour(Change change);

} // namespace rutmire::render
