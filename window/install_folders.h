// Where the window finds its first input and output names when the settings
// file names none: the command-line folders, else the game's usual install
// folders (found by their "mech.exe"), else the root of drive C. Away from
// Windows the game runs under Wine, so the same folders are looked for inside
// the Wine prefix, and the user's documents folder (else the home folder)
// stands in for "C:\".
// No Qt here: the environment is handed in, so tests can build any.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rutmire::window {

// Names as the window shows them, in UTF-8.
struct InstallEnvironment {
    // True on Windows: the drives are C: and D: as they stand, and names use
    // "\". Otherwise the drives live in the Wine prefix and names use "/".
    bool windowsDrives = false;
    // The Wine prefix; empty means "<home>/.wine".
    std::string winePrefix;
    // The user's home folder (holds the default Wine prefix).
    std::string home;
    // The user's documents folder (stands for "C:\" away from Windows);
    // empty means the home folder.
    std::string documents;
    // Whether a file exists; empty uses the file system.
    std::function<bool(const std::string&)> fileExists;

    // The running process's: Windows, or Wine with $WINEPREFIX and $HOME and
    // the XDG documents folder.
    static InstallEnvironment current();
};

inline constexpr std::string_view InputMapFileName = "pzmap001.dat";
inline constexpr std::string_view OutputMapFileName = "pzmap999.dat";
// The game's executable, whose presence marks an install folder.
inline constexpr std::string_view GameExecutableName = "mech.exe";

// `folder` followed by `fileName`, with a separator between unless the folder
// already ends with one ("D:\Maps" and "D:\Maps\" both give "D:\Maps\pzmap001.dat").
std::string joinFolderAndFile(const InstallEnvironment& env, std::string_view folder, std::string_view fileName);

// The game's six usual install folders, in the order they are tried: on drive
// C the "Games", "Program Files" and "MatrixGames" folders, then on drive D
// "Program Files", "Games" and "MatrixGames".
std::vector<std::string> gameInstallFolders(const InstallEnvironment& env);

// "C:\" on Windows; elsewhere the documents folder, else the home folder,
// with a trailing separator.
std::string fallbackFolder(const InstallEnvironment& env);

// The "Maps\pzmap001.dat" of the first install folder holding "mech.exe", or
// "pzmap001.dat" in the fallback folder when none does.
std::string probeGameInput(const InstallEnvironment& env);

// The map the window was asked to open: the first argument when it names an
// existing file rather than a folder, as a file manager or the desktop's
// "Open With" passes a map. It is the input whatever the settings file holds;
// the second argument, if any, is still the output's folder.
std::optional<std::string> openedMapName(const std::vector<std::string>& arguments, const InstallEnvironment& env);

// The input name when the settings file holds none: the first argument taken
// as a folder, else the probe of the install folders.
std::string defaultInputName(const std::vector<std::string>& arguments, const InstallEnvironment& env);

// The output name when the settings file holds none: the second argument
// taken as a folder, else "pzmap999.dat" in the fallback folder. The install
// folders are never searched for the output.
std::string defaultOutputName(const std::vector<std::string>& arguments, const InstallEnvironment& env);

} // namespace rutmire::window
