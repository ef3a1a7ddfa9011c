#include "cli.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "command.h"

namespace rutmire::cli {

namespace {

// The verb's own exit code, once what it printed has reached its place: a
// full disk or a closed pipe makes the command fail, for a script must not
// take a listing it never got for a good one.
int finished(int code, std::ostream& out, std::ostream& err)
{
    errno = 0;
    out.flush();
    if (out)
        return code;
    // The system's cause is known when the flush itself failed; after an
    // earlier failed write the stream makes no more calls.
    const int cause = errno;
    err << "rutmire-cli: the output could not be written"
        << (cause != 0 ? std::string(": ") + std::strerror(cause) : "") << "\n";
    return code == ExitDone ? ExitFailed : code;
}

} // namespace

int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    CLI::App app{"Rutmire: terrain tasks for SP:WAW maps", "rutmire-cli"};
    app.require_subcommand(1);
    // Options start with '-' everywhere. Windows-style "/seed" options would
    // take an absolute name such as "/maps/pzmap001.dat" for an option.
    app.allow_windows_style_options(false);
    app.set_version_flag("-V,--version", "rutmire-cli " RUTMIRE_VERSION, "Print the version and exit");
    // The verbs' help in one text, for the manual page.
    app.set_help_all_flag("--help-all", "Print the help of every command and exit");
    const Command commands[] = {
        addInspectCommand(app),
        addRunCommand(app),
#ifdef RUTMIRE_HAVE_RENDER
        addRenderCommand(app),
#endif
    };

    // The first word that is not an option is the verb. CLI11 alone would
    // say only that a subcommand is required.
    const auto verb = std::find_if(args.begin(), args.end(), [](const std::string& a) { return !a.starts_with('-'); });
    if (verb != args.end() && !std::any_of(std::begin(commands), std::end(commands),
                                           [&](const Command& c) { return c.subcommand->check_name(*verb); })) {
        err << "rutmire-cli: unknown command '" << *verb << "'\n\n" << app.help();
        return finished(ExitUsage, out, err);
    }

    std::vector<const char*> argv{"rutmire-cli"};
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    try {
        app.parse(static_cast<int>(argv.size()), argv.data());
    } catch (const CLI::CallForHelp& e) {
        return finished(app.exit(e, out, err), out, err);
    } catch (const CLI::CallForAllHelp& e) {
        return finished(app.exit(e, out, err), out, err);
    } catch (const CLI::CallForVersion& e) {
        return finished(app.exit(e, out, err), out, err);
    } catch (const CLI::ParseError& e) {
        app.exit(e, out, err);
        return finished(ExitUsage, out, err);
    }
    for (const Command& command : commands)
        if (command.subcommand->parsed())
            return finished(command.run(out, err), out, err);
    return ExitUsage;
}

} // namespace rutmire::cli
