#include "cli.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "run/run.h"
#include "command.h"
#include "platform/ascii_case.h"
#include "platform/decimal.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/name_case.h"

namespace rutmire::cli {

CLI::Validator decimalIn(uint64_t lowest, uint64_t highest)
{
    const std::string range = std::to_string(lowest) + ".." + std::to_string(highest);
    return CLI::Validator(
        [lowest, highest, range](std::string& text) -> std::string {
            // "-1" is decimal too, only below every range here.
            const std::string_view digits = std::string_view(text).substr(text.starts_with('-') ? 1 : 0);
            if (!platform::isDecimalDigits(digits))
                return "'" + text + "' is not a decimal number (" + range + ")";
            const std::optional<uint64_t> value = platform::parseDecimal(digits);
            if (text.starts_with('-') || !value || *value < lowest || *value > highest)
                return text + " is outside " + range;
            text = std::to_string(*value);
            return std::string();
        },
        range, "DECIMAL");
}

std::string jsonText(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::string jsonMembers(const Json& object)
{
    const std::string text = jsonText(object);
    return text.substr(1, text.size() - 2);
}

bool isUtf8(std::string_view text)
{
    try {
        (void)Json(std::string(text)).dump();
        return true;
    } catch (const Json::type_error&) {
        return false;
    }
}

std::string notUtf8Note(std::string_view what)
{
    return "the " + std::string(what) + " name is not valid UTF-8: its invalid bytes show as U+FFFD here";
}

std::string printable(std::string_view text)
{
    std::string shown;
    shown.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        char escaped[8];
        if (c == '\n') {
            shown += "\\n";
        } else if (c == '\r') {
            shown += "\\r";
        } else if (c == '\t') {
            shown += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            shown += escaped;
        } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            // U+0080..U+009F in UTF-8: C1 controls, which some terminals
            // obey as they do the escape (U+009B starts a command).
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(text[++i]));
            shown += escaped;
        } else {
            shown += static_cast<char>(c);
        }
    }
    return shown;
}

bool isPngName(const std::string& name)
{
    return name.size() >= 4 && platform::asciiLowered(name.substr(name.size() - 4)) == ".png";
}

std::vector<std::string> namesLeadingOn(const std::string& name)
{
    std::vector<std::string> names{name};
    std::filesystem::path path = platform::pathFromUtf8(name);
    std::error_code error;
    // As many links in a row as Linux follows.
    for (int hop = 0; hop < 40 && std::filesystem::is_symlink(std::filesystem::symlink_status(path, error)); ++hop) {
        const std::filesystem::path target = std::filesystem::read_symlink(path, error);
        if (error)
            break;
        path = target.is_absolute() ? target : path.parent_path() / target;
        names.push_back(platform::utf8FromPath(path));
    }
    return names;
}

std::optional<std::string> pictureRefusal(const std::string& picture, const std::vector<NamedFile>& files, bool force)
{
    for (const std::string& name : namesLeadingOn(picture))
        for (const NamedFile& file : files)
            if (platform::namesSameFile(name, file.name))
                return "the picture " + picture + " would replace the " + file.role + " " + file.name +
                       "; name another picture";
    const std::optional<platform::NameKind> kind = platform::nameKind(platform::pathFromUtf8(picture));
    if (kind == platform::NameKind::Folder)
        return "the picture " + picture + " is a folder, not a file";
    if (kind && !force)
        return "the picture " + picture + " already exists; use --force to replace it";
    return std::nullopt;
}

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
    err << "rutmire-cli: the output could not be written" << (cause != 0 ? std::string(": ") + std::strerror(cause) : "")
        << "\n";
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
