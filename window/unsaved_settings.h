// What a save of the settings file left out, as the window tells the
// designer: Process after a run, and the preview panel's check box.
#pragma once

#include <string>
#include <vector>

#include "run/settings_file.h"

namespace rutmire::window {

// One note per key the save did not store, or one for the whole file.
std::vector<std::string> unsavedSettings(const run::SettingsSave& save, const run::SettingsFile& settings);

} // namespace rutmire::window
