// How each verb of the command-line tool plugs into the dispatcher, and what
// the verbs share.
#pragma once

#include <cstdint>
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

// For every numeric option: the value must be written in decimal digits and
// lie in lowest..highest. "050" is fifty, although CLI11 alone would read it
// as octal forty ("0x10" as sixteen): the value is handed on without leading
// zeros. Anything else (a sign, "0x10", "1e3", a number past the range) is a
// usage error naming the option.
CLI::Validator decimalIn(uint64_t lowest, uint64_t highest);

// Writes `text` as a JSON string literal, quotes included.
void writeJsonString(std::ostream& out, std::string_view text);

} // namespace rutmire::cli
