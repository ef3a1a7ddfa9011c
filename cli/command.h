// How each verb of the command-line tool plugs into the dispatcher.
#pragma once

#include <functional>
#include <ostream>

#include <CLI/CLI.hpp>

namespace rutmire::cli {

// A verb registered on the application: its subcommand and what to run once
// the command line has been parsed. `run` returns the exit code.
struct Command {
    CLI::App* subcommand = nullptr;
    std::function<int(std::ostream& out, std::ostream& err)> run;
};

Command addInspectCommand(CLI::App& app);
Command addRunCommand(CLI::App& app);
// Built with the map pictures only (RUTMIRE_HAVE_RENDER).
Command addRenderCommand(CLI::App& app);

} // namespace rutmire::cli
