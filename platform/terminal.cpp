/*
 * Asks the system whether the C library's stdout is a terminal and how wide it is. terminalColumns
 * makes the first test before it asks for a size.
 */
#include "terminal.h"

#include <cstdio>

#ifdef _WIN32
#include <io.h>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace rutmire::platform {

bool standardOutputIsTerminal()
{
#ifdef _WIN32
    return _isatty(_fileno(stdout)) != 0;
#else
    return isatty(fileno(stdout)) != 0;
#endif
}

std::optional<int> terminalColumns()
{
    if (!standardOutputIsTerminal())
        return std::nullopt;
#ifdef _WIN32
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info))
        return std::nullopt;
    // The window, not the buffer, which is often far wider.
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
#else
    winsize size{};
    if (ioctl(fileno(stdout), TIOCGWINSZ, &size) != 0)
        return std::nullopt;
    const int columns = size.ws_col;
#endif
    // A terminal can report zero columns when its size was not set, so a width that is not
    // positive is treated as unknown.
    return columns > 0 ? std::optional<int>(columns) : std::nullopt;
}

} // namespace rutmire::platform
