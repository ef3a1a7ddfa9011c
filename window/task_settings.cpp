/*
 * Carries a task's options between the settings file and TaskOptions. Loading and saving walk the
 * same taskOptionSettings table, so a key that is saved is the key that is read back. Each task
 * has a section under its own name, while the last task and the file names share a general one.
 */
#include "task_settings.h"

#include <vector>

namespace rutmire::window {

using run::OptionKind;
using run::optionKind;
using run::OptionSetting;
using run::optionValue;
using run::setOptionValue;
using run::SettingsFile;
using run::SettingsSave;
using run::SettingsValue;
using run::taskOptionSettings;
using run::withinRange;
using tasks::TaskKind;

// Options that the task's table does not list keep the value they had in `base`.
tasks::TaskOptions LoadTaskOptions(const SettingsFile& settings, TaskKind kind, tasks::TaskOptions base)
{
    const std::string_view section = tasks::taskName(kind);
    for (const OptionSetting& s : taskOptionSettings(kind)) {
        // The file is edited by hand too: what it holds is brought into range
        // here, where it enters.
        const int stored = optionKind(s.option) == OptionKind::Check
                               ? settings.readBool(section, s.key, s.defaultValue != 0)
                               : settings.readInteger(section, s.key, s.defaultValue);
        setOptionValue(base, s.option, withinRange(s.option, stored));
    }
    return base;
}

SettingsSave SaveRunSettings(SettingsFile& settings, int lastTaskPosition, const std::string& inputName,
                             const std::string& outputName, TaskKind kind, const tasks::TaskOptions& options)
{
    const std::string general(GeneralSection);
    std::vector<SettingsValue> values{
        {general, std::string(LastTaskKey), std::to_string(lastTaskPosition)},
        {general, std::string(InputFilenameKey), inputName},
        {general, std::string(OutputFilenameWriteKey), outputName},
    };
    const std::string section(tasks::taskName(kind));
    for (const OptionSetting& s : taskOptionSettings(kind)) {
        const int value = optionValue(options, s.option);
        const bool check = optionKind(s.option) == OptionKind::Check;
        // A check is stored as 0 or 1 whatever its non-zero value, so 3 becomes "1"; other options
        // keep their number, so 3 stays "3".
        values.push_back({section, std::string(s.key), std::to_string(check ? (value != 0 ? 1 : 0) : value)});
    }
    // The general values and this task's options go in a single call; other tasks' options are not
    // in the list.
    return settings.write(values);
}

} // namespace rutmire::window
