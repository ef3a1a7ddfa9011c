// The map's climate, inferred from its base layer: the climate whose base
// images cover the most hexes, ties going to the earlier of summer, winter,
// desert, jungle, rough. The map file does not store it.
#pragma once

#include <cstdint>

#include "survey_state.h"
#include "task.h"

namespace rutmire::tasks {

// Adds a section type 2 payload (24000 image codes) to the counts, then sets
// the theatre and its hex code from the counts as they now stand. Returns
// false, counting nothing, for a payload shorter than its layout.
bool DetectTheatre(TheatreState& state, const Payload& baseLayer);

// The hex code that goes with each climate: summer 4, winter 21, desert 39,
// jungle 119, rough 123.
uint8_t theatreCodeFor(int climate);

} // namespace rutmire::tasks
