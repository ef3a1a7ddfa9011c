// Where the settings file lives. On Windows beside the executable, named after
// it with the extension ".cfg", wherever that file and its folder can be
// written; elsewhere beside it only where such a file is already there (a
// portable copy, such as the build folder's), since an installed program's
// folder is shared by every user and belongs to whoever installed it.
// Otherwise in the user's configuration folder under the same file name, and
// nowhere when the user has none (no home folder): the window then works on
// the defaults and saves nothing. A file beside the executable that cannot be
// written is still read until the user's own file exists.
#pragma once

#include <filesystem>
#include <optional>

#include "platform/paths.h"
#include "run/settings_file.h"

namespace rutmire::window {

// The executable's path with its extension replaced by ".cfg".
std::filesystem::path settingsFileBeside(const std::filesystem::path& executable);

// When the settings file may stand beside the executable.
enum class BesideRule {
    // Wherever the file (or, while there is none, its folder) can be written.
    WhereWritable,
    // Only where a settings file is already there and can be written.
    WhenPresent,
};
inline constexpr BesideRule SystemBesideRule =
    platform::SettingsBesideWhereWritable ? BesideRule::WhereWritable : BesideRule::WhenPresent;

// What is there at the start: the names the choice depends on, looked at.
struct SettingsPlaceFacts {
    // Something is at the name beside the executable.
    bool besidePresent = false;
    // That file and its folder (while nothing is there, its folder) can be
    // written.
    bool besideWritable = false;
    // The user's own file exists in the user's configuration folder.
    bool ownPresent = false;
};

// The choice itself, from the executable's path, the user's configuration
// folder (userConfigFolderFrom, nullopt for none) and what is there; it
// looks at nothing. The file beside the executable when the rule allows it;
// else the same name in the user's folder, read from beside the executable
// while the user's file does not exist yet and something is there, so that
// the first write takes that file's lines along; with no user's folder, no
// file to write (SettingsPlace::file empty).
run::SettingsPlace settingsPlaceFor(const std::filesystem::path& executable,
                                    const std::optional<std::filesystem::path>& userConfigFolder,
                                    const SettingsPlaceFacts& facts, BesideRule rule = SystemBesideRule);

// settingsPlaceFor with the facts looked at; the user's configuration folder
// is created here when the settings go there.
run::SettingsPlace chooseSettingsFile(const std::filesystem::path& executable,
                                      const std::optional<std::filesystem::path>& userConfigFolder,
                                      BesideRule rule = SystemBesideRule);

// platform::userConfigFolder(): $XDG_CONFIG_HOME/rutmire, else
// ~/.config/rutmire (on Windows %APPDATA%\Rutmire); nullopt for none.
std::optional<std::filesystem::path> userConfigFolder();

// The running executable's own path; `argv0` is the fallback.
std::filesystem::path runningExecutable(const char* argv0);

} // namespace rutmire::window
