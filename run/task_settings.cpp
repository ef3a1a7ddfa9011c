/*
 * Moves a task's options between memory and the settings file. Loading and saving both walk
 * taskOptionSettings and use the task's name as the section, so they agree on keys and order, and
 * a new row in the option table needs no change here.
 */
#include "task_settings.h"

namespace rutmire::run {

using tasks::TaskKind;

tasks::TaskOptions LoadTaskOptions(const SettingsFile& settings, TaskKind kind, tasks::TaskOptions base)
{
    const std::string_view section = tasks::taskName(kind);
    for (const OptionSetting& s : taskOptionSettings(kind)) {
        // The file is edited by hand too: what it holds is brought into range
        // here, where it enters.
        const int stored = optionKind(s.option) == OptionKind::Check
                               ? settings.readBool(section, s.key, s.defaultValue != 0)
                               : settings.readInteger(section, s.key, s.defaultValue);
        // A missing key is expected to yield the default passed to the read, and that passes
        // through withinRange as well.
        setOptionValue(base, s.option, withinRange(s.option, stored));
    }
    return base;
}

void SaveRunSettings(SettingsFile& settings, int lastTaskPosition, const std::string& inputName,
                     const std::string& outputName, TaskKind kind, const tasks::TaskOptions& options)
{
    settings.writeInteger(GeneralSection, LastTaskKey, lastTaskPosition);
    settings.writeString(GeneralSection, InputFilenameKey, inputName);
    settings.writeString(GeneralSection, OutputFilenameWriteKey, outputName);
    const std::string_view section = tasks::taskName(kind);
    for (const OptionSetting& s : taskOptionSettings(kind)) {
        if (optionKind(s.option) == OptionKind::Check)
            settings.writeBool(section, s.key, optionValue(options, s.option) != 0);
        else
            settings.writeInteger(section, s.key, optionValue(options, s.option));
    }
}

} // namespace rutmire::run
