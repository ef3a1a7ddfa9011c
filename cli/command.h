// How each verb of the command-line tool plugs into the dispatcher, and what
// the verbs share: decimal numbers, JSON output and the checks on pictures.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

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

// JSON objects keep their keys in the order they are set, the order the
// tests and scripts of designers read them in.
using Json = nlohmann::ordered_json;

// `value` as JSON text on one line. Bytes that are not UTF-8 (a name from a
// file system that allows any bytes) become U+FFFD, so the text stays valid.
std::string jsonText(const Json& value);
// The members of `object` as JSON text without its braces, for output
// written piece by piece.
std::string jsonMembers(const Json& object);
// Whether `text` is valid UTF-8, as jsonText shows it unchanged.
bool isUtf8(std::string_view text);
// The note a JSON output carries for a name that is not UTF-8: `what`
// names the field ("input", "file").
std::string notUtf8Note(std::string_view what);

// `text` as a line of text shows it, on a terminal or in a log: each control
// character (a line break, the escape that starts a terminal's commands, the
// C1 controls U+0080..U+009F) written out visibly, "\n", "\t", "\x1b",
// "\u009b", so that a map's name can neither break a line nor command the
// terminal. Everything else, backslashes included (Windows names), is left
// as it is. Used on every name and message in the lines meant for reading;
// JSON output escapes them by its own rules.
std::string printable(std::string_view text);

// Whether `name` ends in ".png", any letter case.
bool isPngName(const std::string& name);

// A map or title file that a command reads or writes, and what it is to
// the command ("input map", "title file of the map").
struct NamedFile {
    std::string role;
    std::string name;
};

// The name and, where it is a symbolic link, every name the link leads to:
// a link to a file not there yet (the title file a run is about to write)
// shows as no file at all.
std::vector<std::string> namesLeadingOn(const std::string& name);

// Why a picture may not be written to `picture`, or nullopt: it is one of
// `files` (by file identity: links, and letter case where the file system
// ignores it), or a folder, or it exists and `force` is not given.
std::optional<std::string> pictureRefusal(const std::string& picture, const std::vector<NamedFile>& files,
                                          bool force);

} // namespace rutmire::cli
