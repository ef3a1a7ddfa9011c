#include "command.h"

namespace rutmire::cli {

// Placeholder until the verb lands.
Command addRunCommand(CLI::App& app)
{
    Command command;
    command.subcommand = app.add_subcommand("run", "run (not built yet)");
    command.run = [](std::ostream&, std::ostream& err) {
        err << "not built yet\n";
        return 1;
    };
    return command;
}

} // namespace rutmire::cli
