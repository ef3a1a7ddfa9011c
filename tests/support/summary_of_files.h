// What differs between two map files read back whole: the tests' own account
// of what a run changed, which the run's summary is held to. The program
// never reads a map again after writing it; only tests do.
#pragma once

#include <filesystem>
#include <optional>

#include "changes/change_summary.h"
#include "changes/map_comparison.h"
#include "changes/map_layers.h"

namespace rutmire::testing {

// Throws as changes::ReadMapLayers does.
inline changes::ChangeSummary summaryOfFiles(const std::filesystem::path& before, const std::filesystem::path& after,
                                             std::optional<int> chance)
{
    return changes::summarize(changes::compareMaps(changes::ReadMapLayers(before), changes::ReadMapLayers(after)),
                              chance);
}

} // namespace rutmire::testing
