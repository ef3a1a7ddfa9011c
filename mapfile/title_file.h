// The title file beside each map: the map's name with the extension ".cmt",
// exactly 200 bytes, the title in the system's 8-bit code page and zero bytes
// after it.
// Titles travel through the program as UTF-8 and are converted at the file.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace rutmire::mapfile {

constexpr int TitleFileSize = 200;
// At least one zero byte always follows the title.
constexpr int TitleMaxBytes = 199;
// What a designer may type into the title field.
constexpr int TitleFieldMaxChars = 32;

using TitleBuffer = std::array<uint8_t, TitleFileSize>;

// The map's name with its extension replaced by ".cmt". The extension is the
// part from the last dot after the last path separator ('\\', '/' or ':'); a
// name without one gets ".cmt" appended: "C:\my.maps\out" -> "C:\my.maps\out.cmt".
std::string TitleFileName(std::string_view mapName);

// The 200 bytes written for a title given in the 8-bit code page: its first
// 199 bytes, then zeros.
TitleBuffer makeTitleBuffer(std::string_view title8bit);

// The title held by a title file's bytes: its first line, which ends at the
// first carriage return (13), byte 26 or the end; a line feed alone does not
// end it. The title field shows that line up to its first zero byte.
std::string titleFromFileBytes(std::string_view bytes);

// Conversions between UTF-8 and the 8-bit code page of title files: the
// system's ANSI code page on Windows where it is a single-byte one, else
// Windows-1252 (platform/code_page.h). A character the code page lacks
// becomes '?', and so does a malformed UTF-8 sequence.
std::string utf8ToTitleCodePage(std::string_view utf8);
std::string titleCodePageToUtf8(std::string_view bytes);

// The same in a given code page. Windows-1252 is converted by our own table
// on every system, so its bytes are the same everywhere; another code page
// by the system's tables, and by Windows-1252's where the system has none.
std::string utf8ToTitleCodePage(std::string_view utf8, unsigned codePage);
std::string titleCodePageToUtf8(std::string_view bytes, unsigned codePage);

// How much of a title file is read: far more than a title field can use, so
// that a huge file (or one linked to a device) costs nothing.
constexpr size_t TitleReadLimit = 4096;

// Reads the title file of `mapName` and returns its title as UTF-8, or nullopt
// when the file is missing or cannot be read. Only a regular file is read,
// and only its first TitleReadLimit bytes. When a file of that name is there
// but is not read (a folder, a pipe, a device, a read error), `note` (when
// given) receives why.
std::optional<std::string> ReadTitleFile(const std::filesystem::path& mapName, std::string* note = nullptr);

} // namespace rutmire::mapfile
