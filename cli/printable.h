// Names and messages as the lines meant for reading show them.
#pragma once

#include <string>
#include <string_view>

namespace rutmire::cli {

// `text` as a line of text shows it, on a terminal or in a log: each control
// character (a line break, the escape that starts a terminal's commands, the
// C1 controls U+0080..U+009F) written out visibly, "\n", "\t", "\x1b",
// "\u009b", so that a map's name can neither break a line nor command the
// terminal. Everything else, backslashes included (Windows names), is left
// as it is. Used on every name and message in the lines meant for reading;
// JSON output escapes them by its own rules.
std::string printable(std::string_view text);

} // namespace rutmire::cli
