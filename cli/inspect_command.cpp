#include "command.h"

namespace rutmire::cli {

// Placeholder until the verb lands.
Command addInspectCommand(CLI::App& app)
{
    Command command;
    command.subcommand = app.add_subcommand("inspect", "inspect (not built yet)");
    command.run = [](std::ostream&, std::ostream& err) {
        err << "not built yet\n";
        return 1;
    };
    return command;
}

} // namespace rutmire::cli
