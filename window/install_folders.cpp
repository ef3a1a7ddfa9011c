/*
 * Builds the names of the first input and output map as plain UTF-8 strings. The input comes from
 * the first argument, or else from a probe that walks the install folders, each made from a drive
 * root, a parent folder and the game's folder. The output comes from the second argument or the
 * fallback folder. The names are assembled through joinFolderAndFile, which keeps separators
 * single. No state is kept between calls: the InstallEnvironment passed in decides the drive
 * layout, and the disk is touched only to ask whether a file exists.
 */
#include "install_folders.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/paths.h"

namespace rutmire::window {

namespace fs = std::filesystem;

namespace {

// The game's folder below each drive, in the order the folders are tried.
// On drive D "Program Files" comes before "Games"; on drive C after it.
struct InstallFolder {
    char drive;
    std::string_view parent;
};
constexpr std::array<InstallFolder, 6> InstallFolders{{
    {'C', "Games"},
    {'C', "Program Files"},
    {'C', "MatrixGames"},
    {'D', "Program Files"},
    {'D', "Games"},
    {'D', "MatrixGames"},
}};
constexpr std::string_view GameFolderName = "Steel Panthers World At War";
constexpr std::string_view MapsFolderName = "Maps";

char separator(const InstallEnvironment& env) { return env.windowsDrives ? '\\' : '/'; }

bool endsWithSeparator(const InstallEnvironment& env, std::string_view folder)
{
    // Calling back() on an empty view is undefined, so an empty folder is answered first.
    if (folder.empty())
        return false;
    const char last = folder.back();
    // Windows takes "/" as a separator too, so "D:/Maps/" gets no second one; elsewhere a
    // backslash is an ordinary character in a name.
    return last == separator(env) || (env.windowsDrives && last == '/');
}

// The char8_t string makes the path read the bytes as UTF-8; a plain std::string would be read in
// the system's narrow encoding on Windows.
fs::path pathFromUtf8(const std::string& name) { return fs::path(std::u8string(name.begin(), name.end())); }

bool fileExists(const InstallEnvironment& env, const std::string& name)
{
    if (env.fileExists)
        return env.fileExists(name);
    std::error_code ec;
    const fs::path path = pathFromUtf8(name);
    // With the error code these calls don't throw, so a path that can't be examined counts as
    // missing.
    return fs::exists(path, ec) && !fs::is_directory(path, ec);
}

std::string winePrefix(const InstallEnvironment& env)
{
    return env.winePrefix.empty() ? joinFolderAndFile(env, env.home, ".wine") : env.winePrefix;
}

// Where a drive's root lies: "C:\" itself on Windows; inside the Wine prefix
// elsewhere, where drive C is the prefix's "drive_c" and the other drives are
// the links in its "dosdevices" folder.
std::string driveRoot(const InstallEnvironment& env, char drive)
{
    if (env.windowsDrives)
        return std::string{drive, ':', '\\'};
    const std::string prefix = winePrefix(env);
    if (drive == 'C')
        return joinFolderAndFile(env, prefix, "drive_c") + '/';
    // Needs a capital drive letter: 'D' - 'A' + 'a' is 'd', giving the link name "d:", whose case
    // matters on most file systems under Wine.
    const std::string device{static_cast<char>(drive - 'A' + 'a'), ':'};
    return joinFolderAndFile(env, joinFolderAndFile(env, prefix, "dosdevices"), device) + '/';
}

std::string argumentOrEmpty(const std::vector<std::string>& arguments, size_t index)
{
    return index < arguments.size() ? arguments[index] : std::string();
}

} // namespace

InstallEnvironment InstallEnvironment::current()
{
    InstallEnvironment env;
    env.windowsDrives = platform::WindowsNames;
    env.home = platform::homeFolder();
    if (!env.windowsDrives) {
        env.documents = platform::documentsFolder();
        // A WINEPREFIX that is set but empty counts as unset, which leaves winePrefix() to use
        // ".wine" in the home folder.
        if (const char* prefix = std::getenv("WINEPREFIX"); prefix && *prefix)
            env.winePrefix = prefix;
    }
    return env;
}

std::string joinFolderAndFile(const InstallEnvironment& env, std::string_view folder, std::string_view fileName)
{
    std::string name(folder);
    if (!endsWithSeparator(env, folder))
        name += separator(env);
    name += fileName;
    return name;
}

std::vector<std::string> gameInstallFolders(const InstallEnvironment& env)
{
    std::vector<std::string> folders;
    for (const InstallFolder& folder : InstallFolders)
        folders.push_back(joinFolderAndFile(env, joinFolderAndFile(env, driveRoot(env, folder.drive), folder.parent),
                                            GameFolderName));
    return folders;
}

std::string fallbackFolder(const InstallEnvironment& env)
{
    if (env.windowsDrives)
        return "C:\\";
    const std::string& folder = env.documents.empty() ? env.home : env.documents;
    // With both folders empty this gives "/".
    return endsWithSeparator(env, folder) ? folder : folder + separator(env);
}

std::string probeGameInput(const InstallEnvironment& env)
{
    for (const std::string& folder : gameInstallFolders(env)) {
        // Only the executable is checked, so the map name returned may not exist.
        if (fileExists(env, joinFolderAndFile(env, folder, GameExecutableName)))
            return joinFolderAndFile(env, joinFolderAndFile(env, folder, MapsFolderName), InputMapFileName);
    }
    return joinFolderAndFile(env, fallbackFolder(env), InputMapFileName);
}

std::optional<std::string> openedMapName(const std::vector<std::string>& arguments, const InstallEnvironment& env)
{
    // A folder fails this test and is left for defaultInputName to join with the map's name.
    if (arguments.empty() || !fileExists(env, arguments.front()))
        return std::nullopt;
    return arguments.front();
}

std::string defaultInputName(const std::vector<std::string>& arguments, const InstallEnvironment& env)
{
    if (!arguments.empty())
        return joinFolderAndFile(env, argumentOrEmpty(arguments, 0), InputMapFileName);
    return probeGameInput(env);
}

std::string defaultOutputName(const std::vector<std::string>& arguments, const InstallEnvironment& env)
{
    // A single argument moves only the input; the output still goes to the fallback folder.
    if (arguments.size() >= 2)
        return joinFolderAndFile(env, argumentOrEmpty(arguments, 1), OutputMapFileName);
    return joinFolderAndFile(env, fallbackFolder(env), OutputMapFileName);
}

} // namespace rutmire::window
