/*
 * Answers where the executable, the user's folders and the program's arguments are, with the
 * Windows and other variants chosen at compile time. Names cross the file system's edge through
 * one pair of UTF-8 conversions that the folder lookups share. The documents folder is found in
 * steps: environment variables give the configuration folder, its user-dirs file is read and
 * parsed, and the folder it names counts only if it exists; otherwise the home folder is returned.
 * The settings folder starts from the same variables. No result is cached, so a later call sees a
 * changed environment.
 */
#include "paths.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <system_error>

#include "ascii_case.h"
#include "files.h"
#include "name_case.h"
#include "wide_text.h"

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <io.h>
#include <shellapi.h>
#else
#include <unistd.h>
#endif

namespace rutmire::platform {

namespace fs = std::filesystem;

namespace {

#if defined(_WIN32)
std::string environmentVariable(const wchar_t* name)
{
    const wchar_t* value = _wgetenv(name);
    return value ? utf8FromWide(value) : std::string();
}
#else
std::string environmentVariable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}
#endif

} // namespace

// Going through char8_t tells the path class that the bytes are UTF-8; on Windows a plain char
// string would be read in the process's 8-bit code page instead.
fs::path pathFromUtf8(std::string_view name) { return fs::path(std::u8string(name.begin(), name.end())); }

std::string utf8FromPath(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

bool sameNameOnFileSystem(const fs::path& a, const fs::path& b)
{
    // Identical names settle the question before either folder is asked about letter case.
    if (a.native() == b.native())
        return true;
#if defined(_WIN32)
    // The comparison NTFS itself makes: code unit by code unit after upper-casing.
    const std::wstring& wa = a.native();
    const std::wstring& wb = b.native();
    const bool equalButForCase = CompareStringOrdinal(wa.data(), static_cast<int>(wa.size()), wb.data(),
                                                      static_cast<int>(wb.size()), TRUE) == CSTR_EQUAL;
#else
    const bool equalButForCase = sameIgnoringAsciiCase(a.native(), b.native());
#endif
    // Whether letter case counts is the folders' own (name_case.h).
    return equalButForCase && foldersIgnoreCaseWhereNamesDiffer(a, b);
}

std::vector<std::string> commandLineArguments(int argc, char** argv)
{
#if defined(_WIN32)
    int count = 0;
    // The pointer array and its strings come as one block that LocalFree releases, so each
    // argument is copied out as UTF-8 before `wide` goes out of scope.
    std::unique_ptr<LPWSTR, decltype(&LocalFree)> wide(CommandLineToArgvW(GetCommandLineW(), &count), &LocalFree);
    // When the split fails or its count differs from argc, the plain `argv` below is used instead.
    if (wide && count == argc) {
        std::vector<std::string> arguments;
        for (int i = 1; i < count; ++i)
            arguments.push_back(utf8FromWide(wide.get()[i]));
        return arguments;
    }
#endif
    // The test on argc also covers an argc of 0, where argv + 1 would lie beyond argv + argc.
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

fs::path executablePath(const char* argv0)
{
    std::error_code ec;
#if defined(_WIN32)
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0)
            break;
        // A name that doesn't fit is cut and the buffer's full size returned, so only a smaller
        // length proves it whole. Otherwise the buffer doubles, 260 to 520 to 1040 units, and the
        // call is repeated.
        if (length < name.size()) {
            name.resize(length);
            return fs::path(name);
        }
        name.resize(name.size() * 2);
    }
#elif defined(__linux__)
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec)
        return self;
#endif
    return fs::absolute(argv0 ? pathFromUtf8(argv0) : fs::path("rutmire"), ec);
}

bool canWrite(const fs::path& path)
{
#if defined(_WIN32)
    std::error_code ec;
    // Mode 2 asks for write permission. A path that doesn't exist is no folder either, so it ends
    // here and yields false.
    if (!fs::is_directory(path, ec))
        return _waccess(path.c_str(), 2) == 0;
    std::random_device device;
    const fs::path probe = path / (L"rutmire-write-test-" + std::to_wstring(device()) + L".tmp");
    // CREATE_NEW fails rather than open a file already there, so the probe can't harm one that
    // happens to bear its name. Closing the handle deletes the probe.
    const HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(file);
    return true;
#else
    return access(path.c_str(), W_OK) == 0;
#endif
}

std::string homeFolder()
{
#if defined(_WIN32)
    std::string home = environmentVariable(L"USERPROFILE");
#else
    std::string home = environmentVariable("HOME");
#endif
    if (home.empty()) {
        std::error_code ec;
        home = utf8FromPath(fs::current_path(ec));
    }
    return home;
}

std::string documentsFolderFromUserDirs(std::string_view userDirs, std::string_view home)
{
    constexpr std::string_view Key = "XDG_DOCUMENTS_DIR=\"";
    constexpr std::string_view HomeVariable = "$HOME";
    std::string folder;
    while (!userDirs.empty()) {
        // Without a newline, find gives npos and the minimum becomes the rest of the text, so a
        // last line without a line end is still read. The clamp on the prefix below then stops
        // exactly at the end.
        const size_t end = std::min(userDirs.find('\n'), userDirs.size());
        std::string_view line = userDirs.substr(0, end);
        userDirs.remove_prefix(std::min(end + 1, userDirs.size()));
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        if (!line.starts_with(Key))
            continue;
        line.remove_prefix(Key.size());
        std::string value;
        bool closed = false;
        // Copies the value up to the first unescaped quote and ignores what follows it. A
        // backslash adds the next character as it stands, so an escaped quote doesn't close the
        // value.
        for (size_t i = 0; i < line.size() && !closed; ++i) {
            if (line[i] == '\\' && i + 1 < line.size())
                value += line[++i];
            else if (line[i] == '"')
                closed = true;
            else
                value += line[i];
        }
        // A line without its closing quote is skipped and leaves the folder from an earlier line
        // in place.
        if (!closed)
            continue;
        // The variable must be the whole value or be followed by a slash: with home "/home/u",
        // "$HOME/Docs" becomes "/home/u/Docs", while "$HOMEX/Docs" is passed over.
        if (value.starts_with(HomeVariable) &&
            (value.size() == HomeVariable.size() || value[HomeVariable.size()] == '/'))
            folder = std::string(home) + value.substr(HomeVariable.size());
        else if (value.starts_with('/'))
            folder = value;
    }
    return folder;
}

UserFolderVariables userFolderVariables()
{
#if defined(_WIN32)
    return {environmentVariable(L"APPDATA"), environmentVariable(L"USERPROFILE")};
#else
    return {environmentVariable("XDG_CONFIG_HOME"), environmentVariable("HOME")};
#endif
}

namespace {

#if !defined(_WIN32)
// The XDG configuration folder: $XDG_CONFIG_HOME, else ~/.config, absolute
// names only.
std::optional<fs::path> configurationHome(const UserFolderVariables& variables)
{
    // An unset variable makes an empty path, which isn't absolute, so unset and relative values
    // fall through alike.
    if (const fs::path xdg = pathFromUtf8(variables.configHome); xdg.is_absolute())
        return xdg;
    if (const fs::path home = pathFromUtf8(variables.home); home.is_absolute())
        return home / ".config";
    return std::nullopt;
}
#endif

} // namespace

std::string documentsFolder()
{
    const std::string home = homeFolder();
#if !defined(_WIN32)
    // A user's file of a few lines; anything longer is not one.
    constexpr size_t UserDirsLimit = 64 * 1024;
    if (const std::optional<fs::path> config = configurationHome(userFolderVariables())) {
        try {
            const FileStart userDirs = readFileStart(*config / "user-dirs.dirs", UserDirsLimit);
            const std::string documents = documentsFolderFromUserDirs(userDirs.bytes, home);
            std::error_code ec;
            // The parsed name is used only when the file was read whole, since a cut text could
            // lack the later line that counts. The error code keeps a failed folder check from
            // throwing; it reads as false.
            if (userDirs.whole && !documents.empty() && fs::is_directory(pathFromUtf8(documents), ec))
                return documents;
        } catch (const FileError&) {
            // No such file, or not one that can be read: the home folder serves.
        }
    }
#endif
    return home;
}

std::optional<fs::path> userConfigFolderFrom(const UserFolderVariables& variables)
{
#if defined(_WIN32)
    if (!variables.configHome.empty())
        return pathFromUtf8(variables.configHome) / "Rutmire";
    if (!variables.home.empty())
        return pathFromUtf8(variables.home) / "AppData" / "Roaming" / "Rutmire";
    return std::nullopt;
#else
    if (const std::optional<fs::path> config = configurationHome(variables))
        return *config / "rutmire";
    return std::nullopt;
#endif
}

std::optional<fs::path> userConfigFolder() { return userConfigFolderFrom(userFolderVariables()); }

} // namespace rutmire::platform
