// The task options on the command line, made from the option table: a flag
// for every name the table gives, with its range and help (the window's
// words and each task's default), and the values given laid over the chosen
// task's defaults.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include <CLI/CLI.hpp>

#include "tasks/task_kind.h"

namespace rutmire::cli {

class TaskOptionFlags {
public:
    TaskOptionFlags() = default;
    // CLI11 keeps the addresses of the values it writes.
    TaskOptionFlags(const TaskOptionFlags&) = delete;
    TaskOptionFlags& operator=(const TaskOptionFlags&) = delete;

    // Adds the flags to `command` in the order of the table: sliders and
    // lists as --NAME VALUE, check boxes as --NAME and --no-NAME, one flag
    // for the check boxes of different tasks that share a name.
    void addTo(CLI::App& command);

    // Whether `option` is one of these flags.
    bool owns(const CLI::Option* option) const;
    // The help of `option` for `kind` alone, "Add mud [default: on]"; empty
    // when the task has no such option.
    std::string helpFor(const CLI::Option* option, tasks::TaskKind kind) const;

    // The options given, over `options`. Returns the error message for an
    // option the task does not show, and `options` is then incomplete.
    std::optional<std::string> applyTo(tasks::TaskKind kind, tasks::TaskOptions& options) const;

private:
    struct Flag {
        std::string_view name;
        // Check boxes of tasks, with no help of their own in the table.
        bool tasksCheckBox = false;
        CLI::Option* option = nullptr;
        bool on = false;  // check boxes
        int number = 0;   // sliders
        std::string text; // lists
    };
    std::deque<Flag> m_flags; // grows without moving what CLI11 writes into
};

} // namespace rutmire::cli
