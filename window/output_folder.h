// The output map's folder must exist before a name is taken for it: a name
// in a missing folder would only make the run fail afterwards.
#pragma once

#include <optional>
#include <string>

namespace rutmire::window {

// Why `name` (UTF-8, as a dialog returns it) cannot be taken as the output
// map, or nullopt when its folder exists. A bare file name stands in the
// current folder.
std::optional<std::string> missingFolderRefusal(const std::string& name);

} // namespace rutmire::window
