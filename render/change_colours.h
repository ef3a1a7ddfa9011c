// The colour each kind of change is drawn in, and which kinds are drawn as a
// tint over the map: the palette of the comparison pictures.
#pragma once

#include "hex_look.h"
#include "changes/map_comparison.h"

namespace rutmire::render {

// The pictures show the comparison's kinds of change, by the same names.
using changes::Change;
using changes::changeBit;
using changes::ChangeKinds;
using changes::changeName;
using changes::ChangeSet;
using changes::compareMaps;
using changes::describeComparison;
using changes::MapComparison;

// Raising, lowering and other bytes are drawn as a tint over the map rather
// than in their own colour, so that a map raised all over still shows its
// ground under the marks of the other changes.
constexpr bool isTintChange(Change change)
{
    return change == Change::Raised || change == Change::Lowered || change == Change::OtherBytes;
}

Rgb changeColour(Change change);

} // namespace rutmire::render
