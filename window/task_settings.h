// How the task options are loaded from and saved to the settings file: each
// task's own section, its keys and defaults as the option table gives them,
// and the "General" section a run writes.
#pragma once

#include <string>
#include <string_view>

#include "run/settings_file.h"
#include "run/task_options.h"
#include "tasks/task_kind.h"

namespace rutmire::window {

// Reads the task's keys in order, with their defaults: sliders clamped to
// their ranges, a list position outside its list read as no selection.
// Options the task does not show keep their values from `base`.
tasks::TaskOptions LoadTaskOptions(const run::SettingsFile& settings, tasks::TaskKind kind, tasks::TaskOptions base);

// After every run that got past the name check and the replace prompt:
// "General" ("Last Task", "Input filename", "output filename"), then the
// task's own section in its order, all in one write. Says what was not
// stored; throws SettingsWriteError, and nothing is written then.
run::SettingsSave SaveRunSettings(run::SettingsFile& settings, int lastTaskPosition, const std::string& inputName,
                                  const std::string& outputName, tasks::TaskKind kind,
                                  const tasks::TaskOptions& options);

inline constexpr std::string_view GeneralSection = "General";
inline constexpr std::string_view InputFilenameKey = "Input filename";
inline constexpr std::string_view OutputFilenameReadKey = "Output filename";
inline constexpr std::string_view OutputFilenameWriteKey = "output filename";
inline constexpr std::string_view LastTaskKey = "Last Task";
// The window's own: whether its preview panel is shown (1) or hidden (0).
inline constexpr std::string_view ShowPreviewKey = "Show preview";

} // namespace rutmire::window
