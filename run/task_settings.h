// Which options each task shows, their settings keys and defaults, and how
// they are loaded from and saved to the settings file.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "settings_file.h"
#include "tasks/task_kind.h"

namespace rutmire::run {

// The option controls of the window.
enum class TaskOption {
    MudroadMud,   // chkMudroadMud
    MudroadTrail, // chkMudroadTrail
    MudroadRough, // chkMudroadRough
    Strict,       // chkDespeckle
    Chance,       // scrProcess
    Grouping,     // scrLumpiness
    Density,      // scrDensity
    Hazardous,    // chkHazardous
    Impassable,   // chkImpassable
    MountWater,   // chkMountWater
    TreeAdd,      // chkTreeAdd
    TreeRemove,   // chkTreeRemove
    TreeDensity,  // chkTreeDensity
    Prefer,       // comboPrefer
    Wind,         // comboWind
    SmokeAdd,     // chkSmokeAdd
    SmokeExtra,   // chkSmokeExtra
    SmokeRemove,  // chkSmokeRemove
    MudAdd,       // chkMudAdd
    MudRemove,    // chkMudRemove
};

enum class OptionKind { Check, Slider, List };

struct OptionSetting {
    TaskOption option;
    std::string_view key;   // in the task's own section
    int defaultValue;       // booleans as 1 and 0
};

OptionKind optionKind(TaskOption option);
// Sliders: Chance and Density 0..100, Grouping 1..4. Lists: -1..5 or -1..2.
int optionMinimum(TaskOption option);
int optionMaximum(TaskOption option);

// The task's options in the order they are read and written.
std::span<const OptionSetting> taskOptionSettings(tasks::TaskKind kind);
bool taskHasOption(tasks::TaskKind kind, TaskOption option);

int optionValue(const tasks::TaskOptions& options, TaskOption option);
void setOptionValue(tasks::TaskOptions& options, TaskOption option, int value);

// The task's options as they stand when nothing is stored; options the task
// does not show keep their values from `base`.
tasks::TaskOptions defaultTaskOptions(tasks::TaskKind kind, tasks::TaskOptions base = {});

// Reads the task's keys in order, with their defaults: sliders clamped to
// their ranges, a list position outside its list read as no selection.
// Options the task does not show keep their values from `base`.
tasks::TaskOptions LoadTaskOptions(const SettingsFile& settings, tasks::TaskKind kind, tasks::TaskOptions base);

// After every run that got past the name check and the replace prompt:
// "General" ("Last Task", "Input filename", "output filename"), then the
// task's own section in its order. Throws SettingsWriteError; the keys after
// the failed one are not written.
void SaveRunSettings(SettingsFile& settings, int lastTaskPosition, const std::string& inputName,
                     const std::string& outputName, tasks::TaskKind kind, const tasks::TaskOptions& options);

inline constexpr std::string_view GeneralSection = "General";
inline constexpr std::string_view InputFilenameKey = "Input filename";
inline constexpr std::string_view OutputFilenameReadKey = "Output filename";
inline constexpr std::string_view OutputFilenameWriteKey = "output filename";
inline constexpr std::string_view LastTaskKey = "Last Task";

} // namespace rutmire::run
