/*
 * Decides which settings file the program uses. The running executable's path gives the file its
 * name and its preferred folder; access checks then choose between that folder and the user's
 * configuration folder, which is created when it is chosen.
 */
#include "settings_location.h"

#include <cstdlib>

#if defined(_WIN32)
#include <io.h>
#define RUTMIRE_ACCESS _access
#define RUTMIRE_W_OK 2
#else
#include <unistd.h>
#define RUTMIRE_ACCESS access
#define RUTMIRE_W_OK W_OK
#endif

namespace rutmire::app {

namespace fs = std::filesystem;

namespace {

bool writable(const fs::path& path)
{
    return RUTMIRE_ACCESS(path.string().c_str(), RUTMIRE_W_OK) == 0;
}

} // namespace

fs::path settingsFileBeside(const fs::path& executable)
{
    fs::path path = executable;
    path.replace_extension(".cfg");
    return path;
}

fs::path chooseSettingsFile(const fs::path& executable, const fs::path& configFolder)
{
    const fs::path beside = settingsFileBeside(executable);
    std::error_code ec;
    // A bare file name has no parent path, so the current folder stands for it.
    const fs::path folder = beside.has_parent_path() ? beside.parent_path() : fs::path(".");
    // An existing file needs a writable folder too, because each save creates a temporary file
    // there and renames it over the old one.
    if (fs::exists(beside, ec) ? writable(beside) && writable(folder) : writable(folder))
        return beside;
    fs::create_directories(configFolder, ec);
    return configFolder / beside.filename();
}

fs::path userConfigFolder()
{
#if defined(_WIN32)
    if (const char* appData = std::getenv("APPDATA"); appData && *appData)
        return fs::path(appData) / "Rutmire";
#endif
    // An empty variable counts as unset here, as for the others.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        return fs::path(xdg) / "rutmire";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".config" / "rutmire";
    return fs::current_path() / ".rutmire";
}

fs::path runningExecutable(const char* argv0)
{
    std::error_code ec;
#if defined(__linux__)
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec)
        return self;
#endif
    return fs::absolute(fs::path(argv0 ? argv0 : "rutmire"), ec);
}

} // namespace rutmire::app
