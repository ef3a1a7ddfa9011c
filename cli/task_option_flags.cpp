#include "task_option_flags.h"

#include <algorithm>
#include <vector>

#include "decimal_option.h"
#include "printable.h"
#include "platform/ascii_case.h"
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

bool isTasksCheckBox(const OptionDescription& d) { return d.kind == OptionKind::Check && d.commandLineHelp.empty(); }

// What the option does, in the window's words: its caption, or the command
// line's own help where a caption alone says too little ("Strict"); a list
// goes on with the names it takes.
std::string wordsOf(const OptionDescription& d)
{
    std::string words(d.commandLineHelp.empty() ? d.caption : d.commandLineHelp);
    if (d.kind != OptionKind::List)
        return words;
    if (words.ends_with(':'))
        words.pop_back();
    return words + ": " + spelledOut(d.itemNames);
}

// A value as the command line gives it: "on", "50", "NW".
std::string valueText(const OptionDescription& d, int value)
{
    switch (d.kind) {
    case OptionKind::Check: return value != 0 ? "on" : "off";
    case OptionKind::Slider: return std::to_string(value);
    case OptionKind::List:
        return value >= 0 && static_cast<size_t>(value) < d.itemNames.size()
                   ? std::string(d.itemNames[static_cast<size_t>(value)])
                   : "none";
    }
    return {};
}

// The help of every option named --`name`: its words and, in brackets, each
// task's default, "Add mud [daubster: on]; Add smoke [hazemaker: on]". The
// options of different tasks that share a name and words share a bracket.
std::string helpOf(std::string_view name)
{
    std::vector<std::pair<std::string, std::string>> parts; // words, defaults
    for (const OptionDescription& d : run::taskOptionTable()) {
        if (d.commandLineName != name)
            continue;
        const std::string words = wordsOf(d);
        auto part = std::find_if(parts.begin(), parts.end(), [&](const auto& p) { return p.first == words; });
        if (part == parts.end())
            part = parts.insert(parts.end(), {words, ""});
        for (const run::OptionUse& use : d.uses)
            if (use.place != 0)
                part->second += (part->second.empty() ? "" : ", ") + platform::asciiLowered(tasks::taskName(use.task)) +
                                ": " + valueText(d, use.defaultValue);
    }
    std::string help;
    for (const auto& [words, defaults] : parts)
        help += (help.empty() ? "" : "; ") + words + " [" + defaults + "]";
    return help;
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
        const std::string help = helpOf(d.commandLineName);
        switch (d.kind) {
        case OptionKind::Check:
            flag.option = command.add_flag(name + ",!--no-" + std::string(d.commandLineName), flag.on, help);
            break;
        case OptionKind::Slider:
            flag.option =
                command.add_option(name, flag.number, help)
                    ->transform(decimalIn(static_cast<uint64_t>(d.minimum), static_cast<uint64_t>(d.maximum)));
            break;
        case OptionKind::List: {
            const std::vector<std::string> names(d.itemNames.begin(), d.itemNames.end());
            flag.option =
                command.add_option(name, flag.text, help)
                    ->check(d.namesIgnoreCase ? CLI::IsMember(names, CLI::ignore_case) : CLI::IsMember(names));
            break;
        }
        }
    }
}

bool TaskOptionFlags::owns(const CLI::Option* option) const
{
    return std::any_of(m_flags.begin(), m_flags.end(), [&](const Flag& f) { return f.option == option; });
}

std::string TaskOptionFlags::helpFor(const CLI::Option* option, TaskKind kind) const
{
    for (const Flag& flag : m_flags) {
        if (flag.option != option)
            continue;
        const OptionDescription* d = run::optionOnCommandLine(kind, flag.name);
        if (!d)
            return {};
        const auto use = std::find_if(d->uses.begin(), d->uses.end(),
                                      [&](const run::OptionUse& u) { return u.place != 0 && u.task == kind; });
        return wordsOf(*d) + " [default: " + valueText(*d, use->defaultValue) + "]";
    }
    return {};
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
            return platform::asciiLowered(tasks::taskName(kind)) + " has no option --" + std::string(flag->name);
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
