// Where the settings file lives: beside the executable, named after it with
// the extension ".cfg"; where that file or its folder cannot be written (an
// installed program), in the user's configuration folder under the same file
// name. A file beside the executable that cannot be written is still read
// until the user's own file exists.
#pragma once

#include <filesystem>

#include "run/settings_file.h"

namespace rutmire::run {

// The executable's path with its extension replaced by ".cfg".
std::filesystem::path settingsFileBeside(const std::filesystem::path& executable);

// The file beside the executable when it and its folder (or, while it does
// not exist yet, its folder) can be written. Otherwise the same name in
// `userConfigFolder` (created here): read from there when it exists, else
// read from beside the executable when something is there, so that the
// first write takes that file's lines along.
SettingsPlace chooseSettingsFile(const std::filesystem::path& executable,
                                 const std::filesystem::path& userConfigFolder);

// $XDG_CONFIG_HOME/rutmire, else ~/.config/rutmire (on Windows %APPDATA%\Rutmire).
std::filesystem::path userConfigFolder();

// The running executable's own path; `argv0` is the fallback.
std::filesystem::path runningExecutable(const char* argv0);

} // namespace rutmire::run
