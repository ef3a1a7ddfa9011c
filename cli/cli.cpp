#include "cli.h"

#include <iomanip>

#include "command.h"

namespace rutmire::cli {

void writeJsonString(std::ostream& out, std::string_view text)
{
    out << '"';
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out << "\\\""; break;
        case '\\': out << "\\\\"; break;
        case '\n': out << "\\n"; break;
        case '\r': out << "\\r"; break;
        case '\t': out << "\\t"; break;
        default:
            if (c < 0x20)
                out << "\\u" << std::hex << std::setw(4) << std::setfill('0') << int(c) << std::dec
                    << std::setfill(' ');
            else
                out << ch;
        }
    }
    out << '"';
}

int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    CLI::App app{"Rutmire: terrain tasks for SP:WAW maps", "rutmire-cli"};
    app.require_subcommand(1);
    // Options start with '-' everywhere. Windows-style "/seed" options would
    // take an absolute name such as "/maps/pzmap001.dat" for an option.
    app.allow_windows_style_options(false);
    const Command commands[] = {
        addInspectCommand(app),
        addRunCommand(app),
#ifdef RUTMIRE_HAVE_RENDER
        addRenderCommand(app),
#endif
    };

    std::vector<const char*> argv{"rutmire-cli"};
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    try {
        app.parse(static_cast<int>(argv.size()), argv.data());
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e, out, err);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e, out, err);
    } catch (const CLI::ParseError& e) {
        app.exit(e, out, err);
        return ExitUsage;
    }
    for (const Command& command : commands)
        if (command.subcommand->parsed())
            return command.run(out, err);
    return ExitUsage;
}

} // namespace rutmire::cli
