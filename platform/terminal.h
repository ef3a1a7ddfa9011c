// Whether the program's output goes to a terminal, where it may draw what a
// file or a pipe should not receive (a progress bar redrawn in place), and
// how wide that terminal is.
#pragma once

#include <optional>

namespace rutmire::platform {

// Whether the process's standard output is a terminal (a console window on
// Windows), and not a file or a pipe.
bool standardOutputIsTerminal();

// The width in columns of the terminal of the standard output, or nullopt
// when it is not a terminal or does not tell.
std::optional<int> terminalColumns();

} // namespace rutmire::platform
