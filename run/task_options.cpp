/*
 * Holds a constexpr table with one row per option and answers queries from it: describeOption
 * finds the row, and the row's member pointer reads or writes the value in a TaskOptions. A second
 * table, derived from the first at compile time, turns the rows round into each task's keys in the
 * order of their places, which taskOptionSettings hands out. Two static assertions check the rows,
 * so an option without a row or a gap in a section's places stops the build. Both tables are
 * constant, so the spans, pointers and references returned stay valid for the whole program.
 */
#include "task_options.h"

#include <algorithm>
#include <cassert>

#include "mapfile/scenario.h"
#include "platform/ascii_case.h"

namespace rutmire::run {

using tasks::TaskKind;
using tasks::TaskOptions;
using O = TaskOption;
using K = TaskKind;

namespace {

// The two arrays must run in step, since the position found by name is the value stored and also
// picks the shown item: "dont-care" gives 2, the position of "Don't care".
constexpr std::array<std::string_view, 3> PreferItems{"Coniferous", "Deciduous", "Don't care"};
constexpr std::array<std::string_view, 3> PreferNames{"coniferous", "deciduous", "dont-care"};

// Each row names only what its option has; GCC 12 warns of every member a
// designated initializer leaves to its default.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

// The order of the rows is that of the command line's help; where a task's
// keys stand in its section is each use's place.
constexpr std::array<OptionDescription, TaskOptionCount> Table{{
    {.option = O::Chance,
     .kind = OptionKind::Slider,
     .number = &TaskOptions::chance,
     .minimum = 0,
     .maximum = 100,
     .control = "scrProcess",
     .caption = "Chance",
     .captionLabel = "lblChance",
     .valueLabel = "lblProcess",
     .toolTip = "Adjust the chance of changes being made (100% = always, 0% = never)",
     .designValue = 100,
     .commandLineName = "chance",
     .commandLineHelp = "Per cent of the eligible hexes (0..100)",
     .uses = {{{K::Axlebreaker, 5, "Chance", 50},
               {K::Daubster, 4, "Chance", 15},
               {K::Flintscar, 3, "Chance", 50},
               {K::Hazemaker, 7, "Chance", 10},
               {K::Morassifier, 1, "Chance", 50},
               {K::Sylvanwright, 7, "Chance", 50}}}},
    {.option = O::Grouping,
     .kind = OptionKind::Slider,
     .number = &TaskOptions::grouping,
     .minimum = 1,
     .maximum = 4,
     .control = "scrLumpiness",
     .caption = "Grouping",
     .captionLabel = "lblLumpiness",
     .valueLabel = "lblLumpval",
     .toolTip = "Adjust the distribution of changes being made (1 = smooth, 4 = lumpy)",
     .designValue = 4,
     .commandLineName = "grouping",
     .commandLineHelp = "1 many small patches .. 4 few large ones",
     .uses = {{{K::Axlebreaker, 6, "Grouping", 4},
               {K::Daubster, 5, "Grouping", 2},
               {K::Hazemaker, 8, "Grouping", 4},
               {K::Sylvanwright, 8, "Grouping", 4}}}},
    {.option = O::Density,
     .kind = OptionKind::Slider,
     .number = &TaskOptions::density,
     .minimum = 0,
     .maximum = 100,
     .control = "scrDensity",
     .caption = "Density",
     .captionLabel = "lblDensity",
     .valueLabel = "lblDenseval",
     .toolTip = "Adjust the density of changes being made (100% = heavy, 0% = light)",
     .designValue = 100,
     .commandLineName = "density",
     .commandLineHelp = "Density (0..100)",
     .uses = {{{K::Hazemaker, 6, "Density", 25}, {K::Sylvanwright, 9, "Density", 25}}}},
    {.option = O::Strict,
     .check = &TaskOptions::strict,
     .control = "chkDespeckle",
     .caption = "Strict",
     .toolTip = "Check this to disallow single hex groups",
     .commandLineName = "strict",
     .commandLineHelp = "Disallow single hex groups",
     .uses = {{{K::Axlebreaker, 4, "Despeckle", 0},
               {K::Daubster, 3, "Despeckle", 0},
               {K::Hazemaker, 5, "Despeckle", 0},
               {K::Sylvanwright, 5, "Despeckle", 0}}}},
    {.option = O::Wind,
     .kind = OptionKind::List,
     .number = &TaskOptions::wind,
     .minimum = tasks::NoListSelection,
     .maximum = static_cast<int>(mapfile::WindDirectionNames.size()) - 1,
     .control = "comboWind",
     .caption = "Wind from:",
     .captionLabel = "lblWind",
     .designValue = tasks::NoListSelection,
     .items = mapfile::WindDirectionNames,
     .itemNames = mapfile::WindDirectionNames,
     // "nw" as the task names and --prefer are taken, in any letter case.
     .namesIgnoreCase = true,
     .commandLineName = "wind",
     .commandLineHelp = "Wind from:",
     .uses = {{{K::Hazemaker, 1, "Wind", 0}}}},
    {.option = O::Prefer,
     .kind = OptionKind::List,
     .number = &TaskOptions::prefer,
     .minimum = tasks::NoListSelection,
     .maximum = static_cast<int>(PreferItems.size()) - 1,
     .control = "comboPrefer",
     .caption = "Prefer:",
     .captionLabel = "lblTreePrefer",
     .designValue = tasks::NoListSelection,
     .items = PreferItems,
     .itemNames = PreferNames,
     .namesIgnoreCase = true,
     .commandLineName = "prefer",
     .uses = {{{K::Sylvanwright, 10, "Prefer", static_cast<int>(tasks::TreePreference::DontCare)}}}},
    {.option = O::MudroadMud,
     .check = &TaskOptions::mudroadMud,
     .control = "chkMudroadMud",
     .caption = "Add mud",
     .commandLineName = "mud",
     .uses = {{{K::Axlebreaker, 1, "Mud", 1}}}},
    {.option = O::MudroadTrail,
     .check = &TaskOptions::mudroadTrail,
     .control = "chkMudroadTrail",
     .caption = "Add trail",
     .commandLineName = "trail",
     .uses = {{{K::Axlebreaker, 2, "Trail", 1}}}},
    {.option = O::MudroadRough,
     .check = &TaskOptions::mudroadRough,
     .control = "chkMudroadRough",
     .caption = "Make neighbours \"invisible rough\"",
     .commandLineName = "rough",
     .uses = {{{K::Axlebreaker, 3, "Rough", 1}}}},
    {.option = O::MountWater,
     .check = &TaskOptions::mountWater,
     .control = "chkMountWater",
     .caption = "Raise water",
     .commandLineName = "water",
     .uses = {{{K::Cragheaver, 1, "Water", 1}}}},
    {.option = O::MudAdd,
     .check = &TaskOptions::mudAdd,
     .control = "chkMudAdd",
     .caption = "Add mud",
     .commandLineName = "add",
     .uses = {{{K::Daubster, 1, "Add", 1}}}},
    {.option = O::MudRemove,
     .check = &TaskOptions::mudRemove,
     .control = "chkMudRemove",
     .caption = "Remove mud",
     .commandLineName = "remove",
     .uses = {{{K::Daubster, 2, "Remove", 0}}}},
    // Flintscar and Sylvanwright share the control, each with a key and a
    // default of its own.
    {.option = O::Hazardous,
     .check = &TaskOptions::hazardous,
     .control = "chkHazardous",
     .caption = "Hazardous",
     .commandLineName = "hazardous",
     .uses = {{{K::Flintscar, 1, "Hazardous", 1}, {K::Sylvanwright, 3, "Hazardous", 0}}}},
    {.option = O::Impassable,
     .check = &TaskOptions::impassable,
     .control = "chkImpassable",
     .caption = "Impassable",
     .commandLineName = "impassable",
     .uses = {{{K::Flintscar, 2, "Impassable", 1}, {K::Sylvanwright, 4, "Impassable", 0}}}},
    {.option = O::SmokeAdd,
     .check = &TaskOptions::smokeAdd,
     .control = "chkSmokeAdd",
     .caption = "Add smoke",
     .commandLineName = "add",
     .uses = {{{K::Hazemaker, 2, "Add", 1}}}},
    {.option = O::SmokeExtra,
     .check = &TaskOptions::smokeExtra,
     .control = "chkSmokeExtra",
     .caption = "Extra smoke",
     .commandLineName = "extra",
     .uses = {{{K::Hazemaker, 3, "Extra", 0}}}},
    {.option = O::SmokeRemove,
     .check = &TaskOptions::smokeRemove,
     .control = "chkSmokeRemove",
     .caption = "Remove smoke",
     .designValue = 0,
     .commandLineName = "remove",
     .uses = {{{K::Hazemaker, 4, "Remove", 0}}}},
    {.option = O::TreeAdd,
     .check = &TaskOptions::treeAdd,
     .control = "chkTreeAdd",
     .caption = "Add trees",
     .commandLineName = "add",
     .uses = {{{K::Sylvanwright, 1, "Add", 0}}}},
    {.option = O::TreeRemove,
     .check = &TaskOptions::treeRemove,
     .control = "chkTreeRemove",
     .caption = "Remove trees",
     .commandLineName = "remove",
     .uses = {{{K::Sylvanwright, 2, "Remove", 0}}}},
    {.option = O::TreeDensity,
     .check = &TaskOptions::treeDensity,
     .control = "chkTreeDensity",
     .caption = "Change density",
     .commandLineName = "change-density",
     .uses = {{{K::Sylvanwright, 6, "Change density", 0}}}},
}};

#pragma GCC diagnostic pop

// describeOption finds each option's row by its enumerator, so each needs
// exactly one.
constexpr bool everyOptionHasOneRow()
{
    // Counting up from 0 reaches every enumerator because none is given a value of its own. A row
    // entered twice fails too, rather than hiding behind the first match.
    for (int option = 0; option < TaskOptionCount; ++option)
        if (std::count_if(Table.begin(), Table.end(),
                          [&](const OptionDescription& d) { return static_cast<int>(d.option) == option; }) != 1)
            return false;
    return true;
}
static_assert(everyOptionHasOneRow());

// One task's keys, packed at the front: the first `count` settings are real and the rest keep
// their initial values, so readers must stop at `count`.
struct Section {
    std::array<OptionSetting, TaskOptionCount> settings{};
    size_t count = 0;
};

// Each task's keys in the order of their places.
constexpr std::array<Section, tasks::TaskKindCount>
sectionsOf(const std::array<OptionDescription, TaskOptionCount>& table)
{
    std::array<Section, tasks::TaskKindCount> sections{};
    // Entries with place 0 are the unused tail of a row's `uses` and must not be counted; they
    // carry the default task, Axlebreaker, and would swell its section.
    for (const OptionDescription& d : table)
        for (const OptionUse& use : d.uses)
            if (use.place != 0)
                ++sections[static_cast<size_t>(tasks::taskPosition(use.task))].count;
    // The place, not the row order, decides the slot: Chance is the first row, but its place 5 for
    // Axlebreaker puts it in slot 4, after Mud, Trail, Rough and Despeckle.
    for (const OptionDescription& d : table)
        for (const OptionUse& use : d.uses)
            if (use.place != 0)
                sections[static_cast<size_t>(tasks::taskPosition(use.task))]
                    .settings[static_cast<size_t>(use.place - 1)] = {d.option, use.key, use.defaultValue};
    return sections;
}

// The places of a task's keys number them 1, 2, 3 ... without a gap or a
// place taken twice, or a key would be lost from its section.
constexpr bool placesNumberEachSectionWhole()
{
    for (const TaskKind kind : tasks::AllTaskKinds) {
        // One element more than there are options, so that a place indexes it directly and element
        // 0 stays unused.
        std::array<int, TaskOptionCount + 1> taken{};
        int count = 0;
        for (const OptionDescription& d : Table)
            for (const OptionUse& use : d.uses)
                if (use.place != 0 && use.task == kind) {
                    ++count;
                    // The range is tested first, so that a bad place is never used as an index.
                    if (use.place < 1 || use.place > TaskOptionCount || taken[static_cast<size_t>(use.place)]++ != 0)
                        return false;
                }
        // With the places distinct, a gap shows as an untaken place at or below the count: places
        // 1, 2 and 4 make a count of 3, and place 3 is found free.
        for (int place = 1; place <= count; ++place)
            if (taken[static_cast<size_t>(place)] != 1)
                return false;
    }
    return true;
}
static_assert(placesNumberEachSectionWhole());

constexpr std::array<Section, tasks::TaskKindCount> Sections = sectionsOf(Table);

// Only ASCII letters can be folded; other characters must match exactly even when case is ignored.
bool sameName(std::string_view a, std::string_view b, bool ignoreCase)
{
    if (!ignoreCase)
        return a == b;
    return platform::sameIgnoringAsciiCase(a, b);
}

} // namespace

std::span<const OptionDescription> taskOptionTable() { return Table; }

// The search succeeds for every declared enumerator, as everyOptionHasOneRow has proved at compile
// time; the assertion guards against a value cast from some other number.
const OptionDescription& describeOption(TaskOption option)
{
    const auto row =
        std::find_if(Table.begin(), Table.end(), [&](const OptionDescription& d) { return d.option == option; });
    assert(row != Table.end());
    return *row;
}

// The name alone does not settle the row, since "add" stands in the rows of MudAdd, SmokeAdd and
// TreeAdd; asking for the task as well passes over the first two for Sylvanwright and returns
// TreeAdd. `name` comes without its dashes or a "no-" prefix, and its letter case must match.
const OptionDescription* optionOnCommandLine(TaskKind kind, std::string_view name)
{
    for (const OptionDescription& d : Table)
        if (d.commandLineName == name && taskHasOption(kind, d.option))
            return &d;
    return nullptr;
}

// The result can be stored as the option's value as it is. Check boxes and sliders have no item
// names, so for them every name gives nullopt.
std::optional<int> listPositionOfName(const OptionDescription& option, std::string_view name)
{
    for (size_t i = 0; i < option.itemNames.size(); ++i)
        if (sameName(option.itemNames[i], name, option.namesIgnoreCase))
            return static_cast<int>(i);
    return std::nullopt;
}

OptionKind optionKind(TaskOption option) { return describeOption(option).kind; }
int optionMinimum(TaskOption option) { return describeOption(option).minimum; }
int optionMaximum(TaskOption option) { return describeOption(option).maximum; }

// Grouping 9 becomes 4 and Grouping 0 becomes 1. A list is not clamped, because that would select
// an item nobody chose: Prefer 3, past its last position 2, becomes no selection.
int withinRange(TaskOption option, int value)
{
    const OptionDescription& d = describeOption(option);
    switch (d.kind) {
    case OptionKind::Check: return value != 0 ? 1 : 0;
    case OptionKind::Slider: return std::clamp(value, d.minimum, d.maximum);
    case OptionKind::List: return value >= 0 && value <= d.maximum ? value : tasks::NoListSelection;
    }
    // Reached only when the kind is none of the three enumerators; the switch has no default, and
    // without this line such a value would run off the end of the function.
    return value;
}

// Works on its own copy and goes through the whole table, so options that the current task does
// not show are brought into range as well. Each option is handled by itself, so the order of the
// rows does not matter here.
TaskOptions withinRanges(TaskOptions options)
{
    for (const OptionDescription& d : Table)
        setOptionValue(options, d.option, withinRange(d.option, optionValue(options, d.option)));
    return options;
}

std::span<const OptionSetting> taskOptionSettings(TaskKind kind)
{
    // The index must be taskPosition, as it was when sectionsOf filled the array. The span ends at
    // `count`, which keeps the unfilled settings from callers.
    const Section& section = Sections[static_cast<size_t>(tasks::taskPosition(kind))];
    return std::span<const OptionSetting>(section.settings.data(), section.count);
}

// The test for place 0 is essential: unused entries name Axlebreaker by default, so without it
// Axlebreaker would seem to show Wind, Prefer and other options that are not its own.
bool taskHasOption(TaskKind kind, TaskOption option)
{
    const auto& uses = describeOption(option).uses;
    return std::any_of(uses.begin(), uses.end(), [&](const OptionUse& u) { return u.place != 0 && u.task == kind; });
}

// Cragheaver has no Chance, so it gives nullopt whatever value the options still carry; otherwise
// the value is returned as it stands, without clamping.
std::optional<int> chanceOfRun(TaskKind kind, const TaskOptions& options)
{
    if (!taskHasOption(kind, TaskOption::Chance))
        return std::nullopt;
    return options.chance;
}

// Each row sets exactly one of the two member pointers, and a null `check` means that `number` is
// the one to follow. A new row with neither would follow a null pointer here.
int optionValue(const TaskOptions& options, TaskOption option)
{
    const OptionDescription& d = describeOption(option);
    return d.check ? (options.*d.check ? 1 : 0) : options.*d.number;
}

// Sliders and lists take the value unchecked; pass it through withinRange first, as withinRanges
// does, when it may lie outside the range.
void setOptionValue(TaskOptions& options, TaskOption option, int value)
{
    const OptionDescription& d = describeOption(option);
    if (d.check)
        options.*d.check = value != 0;
    else
        options.*d.number = value;
}

// The defaults belong to the task, not to the option: Hazardous starts as 1 for Flintscar and 0
// for Sylvanwright. For Cragheaver only mountWater is set, and the rest of `base` passes through.
TaskOptions defaultTaskOptions(TaskKind kind, TaskOptions base)
{
    for (const OptionSetting& s : taskOptionSettings(kind))
        setOptionValue(base, s.option, s.defaultValue);
    return base;
}

} // namespace rutmire::run
