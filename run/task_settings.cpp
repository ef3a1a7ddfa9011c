#include "task_settings.h"

#include <algorithm>
#include <array>

namespace rutmire::run {

using tasks::TaskKind;
using O = TaskOption;

namespace {

// Option, key, default; one table per task, in the order its keys are read
// and written.
constexpr std::array<OptionSetting, 6> AxlebreakerSettings{{
    {O::MudroadMud, "Mud", 1},
    {O::MudroadTrail, "Trail", 1},
    {O::MudroadRough, "Rough", 1},
    {O::Strict, "Despeckle", 0},
    {O::Chance, "Chance", 50},
    {O::Grouping, "Grouping", 4},
}};
constexpr std::array<OptionSetting, 1> CragheaverSettings{{
    {O::MountWater, "Water", 1},
}};
constexpr std::array<OptionSetting, 5> DaubsterSettings{{
    {O::MudAdd, "Add", 1},
    {O::MudRemove, "Remove", 0},
    {O::Strict, "Despeckle", 0},
    {O::Chance, "Chance", 15},
    {O::Grouping, "Grouping", 2},
}};
constexpr std::array<OptionSetting, 3> FlintscarSettings{{
    {O::Hazardous, "Hazardous", 1},
    {O::Impassable, "Impassable", 1},
    {O::Chance, "Chance", 50},
}};
constexpr std::array<OptionSetting, 8> HazemakerSettings{{
    {O::Wind, "Wind", 0},
    {O::SmokeAdd, "Add", 1},
    {O::SmokeExtra, "Extra", 0},
    {O::SmokeRemove, "Remove", 0},
    {O::Strict, "Despeckle", 0},
    {O::Density, "Density", 25},
    {O::Chance, "Chance", 10},
    {O::Grouping, "Grouping", 4},
}};
constexpr std::array<OptionSetting, 1> MorassifierSettings{{
    {O::Chance, "Chance", 50},
}};
constexpr std::array<OptionSetting, 10> SylvanwrightSettings{{
    {O::TreeAdd, "Add", 0},
    {O::TreeRemove, "Remove", 0},
    {O::Hazardous, "Hazardous", 0},
    {O::Impassable, "Impassable", 0},
    {O::Strict, "Despeckle", 0},
    {O::TreeDensity, "Change density", 0},
    {O::Chance, "Chance", 50},
    {O::Grouping, "Grouping", 4},
    {O::Density, "Density", 25},
    {O::Prefer, "Prefer", 2},
}};

} // namespace

OptionKind optionKind(TaskOption option)
{
    switch (option) {
    case O::Chance:
    case O::Grouping:
    case O::Density: return OptionKind::Slider;
    case O::Prefer:
    case O::Wind: return OptionKind::List;
    default: return OptionKind::Check;
    }
}

int optionMinimum(TaskOption option)
{
    switch (option) {
    case O::Grouping: return 1;
    case O::Prefer:
    case O::Wind: return tasks::NoListSelection;
    default: return 0;
    }
}

int optionMaximum(TaskOption option)
{
    switch (option) {
    case O::Chance:
    case O::Density: return 100;
    case O::Grouping: return 4;
    case O::Prefer: return 2;
    case O::Wind: return 5;
    default: return 1;
    }
}

std::span<const OptionSetting> taskOptionSettings(TaskKind kind)
{
    switch (kind) {
    case TaskKind::Axlebreaker: return AxlebreakerSettings;
    case TaskKind::Cragheaver: return CragheaverSettings;
    case TaskKind::Daubster: return DaubsterSettings;
    case TaskKind::Flintscar: return FlintscarSettings;
    case TaskKind::Hazemaker: return HazemakerSettings;
    case TaskKind::Morassifier: return MorassifierSettings;
    case TaskKind::Sylvanwright: return SylvanwrightSettings;
    }
    return {};
}

bool taskHasOption(TaskKind kind, TaskOption option)
{
    const auto settings = taskOptionSettings(kind);
    return std::any_of(settings.begin(), settings.end(), [&](const OptionSetting& s) { return s.option == option; });
}

int optionValue(const tasks::TaskOptions& o, TaskOption option)
{
    switch (option) {
    case O::MudroadMud: return o.mudroadMud;
    case O::MudroadTrail: return o.mudroadTrail;
    case O::MudroadRough: return o.mudroadRough;
    case O::Strict: return o.strict;
    case O::Chance: return o.chance;
    case O::Grouping: return o.grouping;
    case O::Density: return o.density;
    case O::Hazardous: return o.hazardous;
    case O::Impassable: return o.impassable;
    case O::MountWater: return o.mountWater;
    case O::TreeAdd: return o.treeAdd;
    case O::TreeRemove: return o.treeRemove;
    case O::TreeDensity: return o.treeDensity;
    case O::Prefer: return o.prefer;
    case O::Wind: return o.wind;
    case O::SmokeAdd: return o.smokeAdd;
    case O::SmokeExtra: return o.smokeExtra;
    case O::SmokeRemove: return o.smokeRemove;
    case O::MudAdd: return o.mudAdd;
    case O::MudRemove: return o.mudRemove;
    }
    return 0;
}

void setOptionValue(tasks::TaskOptions& o, TaskOption option, int value)
{
    const bool on = value != 0;
    switch (option) {
    case O::MudroadMud: o.mudroadMud = on; break;
    case O::MudroadTrail: o.mudroadTrail = on; break;
    case O::MudroadRough: o.mudroadRough = on; break;
    case O::Strict: o.strict = on; break;
    case O::Chance: o.chance = value; break;
    case O::Grouping: o.grouping = value; break;
    case O::Density: o.density = value; break;
    case O::Hazardous: o.hazardous = on; break;
    case O::Impassable: o.impassable = on; break;
    case O::MountWater: o.mountWater = on; break;
    case O::TreeAdd: o.treeAdd = on; break;
    case O::TreeRemove: o.treeRemove = on; break;
    case O::TreeDensity: o.treeDensity = on; break;
    case O::Prefer: o.prefer = value; break;
    case O::Wind: o.wind = value; break;
    case O::SmokeAdd: o.smokeAdd = on; break;
    case O::SmokeExtra: o.smokeExtra = on; break;
    case O::SmokeRemove: o.smokeRemove = on; break;
    case O::MudAdd: o.mudAdd = on; break;
    case O::MudRemove: o.mudRemove = on; break;
    }
}

tasks::TaskOptions defaultTaskOptions(TaskKind kind, tasks::TaskOptions base)
{
    for (const OptionSetting& s : taskOptionSettings(kind))
        setOptionValue(base, s.option, s.defaultValue);
    return base;
}

tasks::TaskOptions LoadTaskOptions(const SettingsFile& settings, TaskKind kind, tasks::TaskOptions base)
{
    const std::string_view section = tasks::taskName(kind);
    for (const OptionSetting& s : taskOptionSettings(kind)) {
        switch (optionKind(s.option)) {
        case OptionKind::Check:
            setOptionValue(base, s.option, settings.readBool(section, s.key, s.defaultValue != 0));
            break;
        case OptionKind::Slider:
            setOptionValue(base, s.option,
                           std::clamp(settings.readInteger(section, s.key, s.defaultValue), optionMinimum(s.option),
                                      optionMaximum(s.option)));
            break;
        case OptionKind::List: {
            const int position = settings.readInteger(section, s.key, s.defaultValue);
            const bool inList = position >= 0 && position <= optionMaximum(s.option);
            setOptionValue(base, s.option, inList ? position : tasks::NoListSelection);
            break;
        }
        }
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
