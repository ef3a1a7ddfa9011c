// Whether the program's output goes to a terminal, where it may draw what a
// file or a pipe should not receive (a progress bar redrawn in place).
#pragma once

namespace rutmire::platform {

// Whether the process's standard output is a terminal (a console window on
// Windows), and not a file or a pipe.
bool standardOutputIsTerminal();

} // namespace rutmire::platform
