// Where the settings file lives: beside the executable, named after it with
// the extension ".cfg"; where that folder cannot be written (an installed
// program), in the user's configuration folder under the same file name.
#pragma once

#include <filesystem>

namespace rutmire::app {

// The executable's path with its extension replaced by ".cfg".
std::filesystem::path settingsFileBeside(const std::filesystem::path& executable);

// The file beside the executable when it (or, while it does not exist yet,
// its folder) can be written; otherwise the same name in `userConfigFolder`.
std::filesystem::path chooseSettingsFile(const std::filesystem::path& executable,
                                         const std::filesystem::path& userConfigFolder);

// $XDG_CONFIG_HOME/rutmire, else ~/.config/rutmire (on Windows %APPDATA%\Rutmire).
std::filesystem::path userConfigFolder();

// The running executable's own path; `argv0` is the fallback.
std::filesystem::path runningExecutable(const char* argv0);

} // namespace rutmire::app
