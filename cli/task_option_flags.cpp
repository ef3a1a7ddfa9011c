#include "task_option_flags.h"

#include <algorithm>
#include <vector>

#include "command.h"
#include "run/task_options.h"

namespace rutmire::cli {

namespace {

using run::OptionDescription;
using run::OptionKind;
using tasks::TaskKind;

// "W, NW, NE, E, SE or SW".
std::string spelledOut(std::span<const std::string_view> names)
{
    std::string list;
    for (size_t i = 0; i < names.size(); ++i)
        list += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + std::string(names[i]);
    return list;
}

// The tasks whose check boxes go by `name`: "daubster, hazemaker, sylvanwright".
std::string checkBoxOwners(std::string_view name)
{
    std::string owners;
    for (const OptionDescription& d : run::taskOptionTable())
        if (d.commandLineName == name)
            for (const run::OptionUse& use : d.uses)
                if (use.place != 0)
                    owners += (owners.empty() ? "" : ", ") + lowered(tasks::taskName(use.task));
    return owners;
}

bool isTasksCheckBox(const OptionDescription& d) { return d.kind == OptionKind::Check && d.commandLineHelp.empty(); }

std::string helpOf(const OptionDescription& d)
{
    if (d.kind == OptionKind::List)
        return (d.commandLineHelp.empty() ? "" : std::string(d.commandLineHelp) + " ") + spelledOut(d.itemNames);
    if (isTasksCheckBox(d))
        return "Check box of " + checkBoxOwners(d.commandLineName);
    return std::string(d.commandLineHelp);
}

} // namespace

void TaskOptionFlags::addTo(CLI::App& command)
{
    for (const OptionDescription& d : run::taskOptionTable()) {
        if (std::any_of(m_flags.begin(), m_flags.end(), [&](const Flag& f) { return f.name == d.commandLineName; }))
            continue;
        Flag& flag = m_flags.emplace_back();
        flag.name = d.commandLineName;
        flag.tasksCheckBox = isTasksCheckBox(d);
        const std::string name = "--" + std::string(d.commandLineName);
        switch (d.kind) {
        case OptionKind::Check:
            flag.option = command.add_flag(name + ",!--no-" + std::string(d.commandLineName), flag.on, helpOf(d));
            break;
        case OptionKind::Slider:
            flag.option = command.add_option(name, flag.number, helpOf(d))
                              ->transform(decimalIn(static_cast<uint64_t>(d.minimum), static_cast<uint64_t>(d.maximum)));
            break;
        case OptionKind::List: {
            const std::vector<std::string> names(d.itemNames.begin(), d.itemNames.end());
            flag.option = command.add_option(name, flag.text, helpOf(d))
                              ->check(d.namesIgnoreCase ? CLI::IsMember(names, CLI::ignore_case) : CLI::IsMember(names));
            break;
        }
        }
    }
}

std::optional<std::string> TaskOptionFlags::applyTo(TaskKind kind, tasks::TaskOptions& options) const
{
    // Of several options given that the task lacks, the message names the
    // first in the help, or when those are all the tasks' check boxes the
    // first of them by name, as it always has.
    std::vector<const Flag*> order;
    for (const Flag& flag : m_flags)
        order.push_back(&flag);
    const auto checkBoxes =
        std::stable_partition(order.begin(), order.end(), [](const Flag* f) { return !f->tasksCheckBox; });
    std::sort(checkBoxes, order.end(), [](const Flag* a, const Flag* b) { return a->name < b->name; });

    for (const Flag* flag : order) {
        if (flag->option->count() == 0)
            continue;
        const OptionDescription* option = run::optionOnCommandLine(kind, flag->name);
        if (!option)
            return lowered(tasks::taskName(kind)) + " has no option --" + std::string(flag->name);
        int value = 0;
        switch (option->kind) {
        case OptionKind::Check: value = flag->on ? 1 : 0; break;
        case OptionKind::Slider: value = flag->number; break;
        case OptionKind::List: {
            const std::optional<int> position = run::listPositionOfName(*option, flag->text);
            if (!position)
                return "--" + std::string(flag->name) + ": " + flag->text + " is not one of " +
                       spelledOut(option->itemNames);
            value = *position;
            break;
        }
        }
        run::setOptionValue(options, option->option, value);
    }
    return std::nullopt;
}

} // namespace rutmire::cli
