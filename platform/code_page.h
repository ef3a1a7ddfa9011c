// The 8-bit code page the game's title files are written in on this system.
// The game reads a title in the system's own code page: on Windows that is
// the ANSI code page, so a Polish or Russian designer's title is stored in
// Windows-1250 or Windows-1251. Where the ANSI code page takes more than one
// byte a character (UTF-8, or the double-byte pages of East Asia), a title
// byte is no character of it, and Windows-1252 stays the rule; it is also
// the rule on every other system, so a run there writes what it writes on a
// Western Windows.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rutmire::platform {

inline constexpr unsigned Windows1252 = 1252;

// The code page of title files here: the ANSI code page on Windows when it
// is a single-byte one, else Windows-1252.
unsigned titleCodePage();

// Conversions through the system's own tables, for a code page other than
// Windows-1252: nullopt where the system has none (away from Windows, or a
// code page Windows does not know). A character the code page lacks, and a
// malformed UTF-8 sequence, becomes '?'.
std::optional<std::string> utf8ToSystemCodePage(std::string_view utf8, unsigned codePage);
std::optional<std::string> systemCodePageToUtf8(std::string_view bytes, unsigned codePage);

} // namespace rutmire::platform
