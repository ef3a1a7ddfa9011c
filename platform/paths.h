// The one place that knows which system the program runs on: how names are
// split into folders, whether letter case tells two files apart, how names
// held as UTF-8 become file system paths, where the running executable lies,
// where the user's documents are and where the user's own settings go. The
// rest of the program asks here instead of testing which system it was built
// for.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rutmire::platform {

// Windows names: drive letters ("C:"), backslashes between folders.
inline constexpr bool WindowsNames =
#if defined(_WIN32)
    true;
#else
    false;
#endif

// Whether "A.DAT" and "a.dat" name one file. True on Windows and on macOS's
// usual volumes; Linux file systems tell them apart.
inline constexpr bool FileSystemIgnoresCase =
#if defined(_WIN32) || defined(__APPLE__)
    true;
#else
    false;
#endif

// The separator this system writes between folders.
inline constexpr char FolderSeparator = WindowsNames ? '\\' : '/';

// Whether `c` separates folders in a name on this system: '\\' and '/' on
// Windows, only '/' elsewhere (where a backslash is a plain character).
constexpr bool isFolderSeparator(char c) { return c == '/' || (WindowsNames && c == '\\'); }

// Whether `c` ends the folder or drive part of a map's name as the game forms
// names: a backslash, a slash or the colon after a drive letter, on every
// system. The game's own names are Windows names wherever the designer keeps
// them, so "C:\my.maps\out" has no extension under Linux either.
constexpr bool endsFolderOrDrive(char c) { return c == '\\' || c == '/' || c == ':'; }

// Names travel through the program as UTF-8. These convert at the file
// system, which on Windows takes UTF-16 names; elsewhere the bytes pass as
// they are.
std::filesystem::path pathFromUtf8(std::string_view name);
std::string utf8FromPath(const std::filesystem::path& path);

// Whether two absolute, normalised paths name one file by their letters
// alone: exactly equal, or equal without letter case (all of Unicode on
// Windows, as the file system compares) where the folders they differ in
// ignore it, as those folders show (name_case.h).
bool sameNameOnFileSystem(const std::filesystem::path& a, const std::filesystem::path& b);

// The program's arguments after its own name, as UTF-8. On Windows they are
// taken from the process's UTF-16 command line, since `argv` holds them in
// the 8-bit code page, which cannot hold every name.
std::vector<std::string> commandLineArguments(int argc, char** argv);

// The running executable's own path ("...\rutmire.exe" on Windows, from
// /proc/self/exe on Linux); `argv0` made absolute is the fallback, and
// "rutmire" when that is null too.
std::filesystem::path executablePath(const char* argv0);

// Whether this process may write the file or folder at `path`. On Windows a
// folder is tried by creating a file in it and removing it again: its
// attributes say nothing of the access rights that close folders such as
// Program Files to a 64-bit program. Elsewhere the access rights are asked.
bool canWrite(const std::filesystem::path& path);

// The user's home folder as UTF-8: %USERPROFILE% on Windows, $HOME elsewhere,
// the current folder when neither is set.
std::string homeFolder();

// The environment variables the user's own folders are found from, as they
// stand (empty when unset): on Windows %APPDATA% and %USERPROFILE%, elsewhere
// $XDG_CONFIG_HOME and $HOME.
struct UserFolderVariables {
    std::string configHome;
    std::string home;
};
UserFolderVariables userFolderVariables();

// The documents folder an XDG "user-dirs.dirs" file names, in the two forms
// that file is written in: XDG_DOCUMENTS_DIR="$HOME/yyy", relative to `home`,
// or XDG_DOCUMENTS_DIR="/yyy", with "\\" escaping the next character. The last
// such line counts, as when the shell reads the file. Empty when the file
// names none in these forms.
std::string documentsFolderFromUserDirs(std::string_view userDirs, std::string_view home);

// The user's documents folder as UTF-8: the XDG documents folder named in
// $XDG_CONFIG_HOME/user-dirs.dirs (else ~/.config/user-dirs.dirs) when it is
// an existing folder, else the home folder. On Windows the home folder.
std::string documentsFolder();

// The folder for the user's own settings, from those variables: on Windows
// %APPDATA%\Rutmire, else %USERPROFILE%\AppData\Roaming\Rutmire; elsewhere
// $XDG_CONFIG_HOME/rutmire, else ~/.config/rutmire, where only an absolute
// name counts (a relative $XDG_CONFIG_HOME or $HOME is ignored, as if unset,
// as the XDG base directory rules say: it would name a different folder from
// every folder the program is started in). Nullopt when there is none: the
// user has no home folder to keep settings in.
std::optional<std::filesystem::path> userConfigFolderFrom(const UserFolderVariables& variables);
std::optional<std::filesystem::path> userConfigFolder();

// Whether the settings file stands beside the executable wherever that folder
// can be written, as a Windows program unpacked into a folder of its own
// keeps them. Elsewhere a program's folder is shared by every user and
// belongs to whoever installed it (a package, `make install`): the settings
// stand beside it only in a portable copy, one where a settings file is
// already there.
inline constexpr bool SettingsBesideWhereWritable = WindowsNames;

} // namespace rutmire::platform
