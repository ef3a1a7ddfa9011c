// The task options described once: for every option its control in the
// window, its kind and range, the member of tasks::TaskOptions it sets, its
// caption, its name on the command line, and for each task that shows it the
// key and default it has in that task's settings section. The settings file,
// the command line and the window all work from this one table.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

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
inline constexpr int TaskOptionCount = 20;

enum class OptionKind { Check, Slider, List };

// One task's showing of an option: its key in the task's own settings
// section, its default there (check boxes as 1 and 0), and the key's place
// among the section's keys (1 for the first), the order they are read and
// written in. Place 0 marks an unused entry.
struct OptionUse {
    tasks::TaskKind task = tasks::TaskKind::Axlebreaker;
    int place = 0;
    std::string_view key;
    int defaultValue = 0;
};

struct OptionDescription {
    TaskOption option = TaskOption::MudroadMud;
    OptionKind kind = OptionKind::Check;
    // The member it sets: `check` for a check box, `number` for a slider or
    // a list (the item's position, tasks::NoListSelection for none).
    bool tasks::TaskOptions::*check = nullptr;
    int tasks::TaskOptions::*number = nullptr;
    // Check boxes 0..1; a list from tasks::NoListSelection to its last item.
    int minimum = 0;
    int maximum = 1;

    // The window: the control's objectName; its caption (a check box's own
    // text, the label before a slider or a list); for a slider or a list the
    // objectName of that label, and for a slider that of the label showing
    // its value; the control's tool tip where it has one.
    std::string_view control;
    std::string_view caption;
    std::string_view captionLabel;
    std::string_view valueLabel;
    std::string_view toolTip;
    // The control's value as the window is built, before a task loads its
    // own: it stays with an option the task does not show, since a run takes
    // every option as the controls hold it (Cragheaver leaves the sliders
    // where they stand). A check box checked unless its row says otherwise.
    int designValue = 1;
    // A list's items as the window shows them, and as the command line names
    // them (in any letter case where `namesIgnoreCase`).
    std::span<const std::string_view> items;
    std::span<const std::string_view> itemNames;
    bool namesIgnoreCase = false;

    // The command line: --NAME, for a check box also --no-NAME; several
    // check boxes of different tasks share a name. The help of a list goes
    // on with the names of its items; a check box without help of its own
    // is named as the check box of the tasks that show it.
    std::string_view commandLineName;
    std::string_view commandLineHelp;

    // The tasks that show it, in task order.
    std::array<OptionUse, tasks::TaskKindCount> uses{};
};

// Every option, in the order the command line's help lists them.
std::span<const OptionDescription> taskOptionTable();
const OptionDescription& describeOption(TaskOption option);

// The option `kind` shows as --`name`, or null.
const OptionDescription* optionOnCommandLine(tasks::TaskKind kind, std::string_view name);
// The position of the list item the command line calls `name`.
std::optional<int> listPositionOfName(const OptionDescription& option, std::string_view name);

OptionKind optionKind(TaskOption option);
// Sliders: Chance and Density 0..100, Grouping 1..4. Lists: -1..5 or -1..2.
int optionMinimum(TaskOption option);
int optionMaximum(TaskOption option);
// `value` as the option can hold it: a slider's clamped to its range, a list
// position outside its list as no selection, a check box's as 1 or 0.
int withinRange(TaskOption option, int value);
// Every option within its range.
tasks::TaskOptions withinRanges(tasks::TaskOptions options);

// One key of a task's settings section.
struct OptionSetting {
    TaskOption option = TaskOption::MudroadMud;
    std::string_view key;
    int defaultValue = 0; // booleans as 1 and 0
};

// The task's options in the order they are read and written.
std::span<const OptionSetting> taskOptionSettings(tasks::TaskKind kind);
bool taskHasOption(tasks::TaskKind kind, TaskOption option);
// The run's Chance where its task shows one, else nullopt: a run that
// changed nothing says whether Chance 0 was why.
std::optional<int> chanceOfRun(tasks::TaskKind kind, const tasks::TaskOptions& options);

// Check boxes as 1 and 0.
int optionValue(const tasks::TaskOptions& options, TaskOption option);
void setOptionValue(tasks::TaskOptions& options, TaskOption option, int value);

// The task's options as they stand when nothing is stored; options the task
// does not show keep their values from `base`.
tasks::TaskOptions defaultTaskOptions(tasks::TaskKind kind, tasks::TaskOptions base = {});

} // namespace rutmire::run
