// The map's climate, inferred from its base layer: the climate whose base
// images cover the most hexes, ties going to the earlier of summer, winter,
// desert, jungle, rough. The map file does not store it.
#pragma once

#include "survey_state.h"
#include "task.h"

namespace rutmire::tasks {

// Adds a whole section type 2 payload (24000 image codes) to the counts, then
// sets the theatre from the counts as they now stand.
void DetectTheatre(TheatreState& state, const Payload& baseLayer);

} // namespace rutmire::tasks
