/*
 * Decides where settings are written and where they are first read from, by testing what can be
 * written beside the executable before turning to the configuration folder.
 */
#include "settings_location.h"

#include "platform/files.h"
#include "platform/paths.h"

namespace rutmire::run {

namespace fs = std::filesystem;

fs::path settingsFileBeside(const fs::path& executable)
{
    fs::path path = executable;
    path.replace_extension(".cfg");
    return path;
}

SettingsPlace chooseSettingsFile(const fs::path& executable, const fs::path& configFolder)
{
    const fs::path beside = settingsFileBeside(executable);
    std::error_code ec;
    // A bare file name has an empty parent path; "." stands for its folder.
    const fs::path folder = beside.has_parent_path() ? beside.parent_path() : fs::path(".");
    // The folder must be writable even when the file exists, since a write makes a temporary file
    // there and renames it.
    const bool writable = fs::exists(beside, ec) ? platform::canWrite(beside) && platform::canWrite(folder)
                                                  : platform::canWrite(folder);
    if (writable)
        return {beside, beside};
    fs::create_directories(configFolder, ec);
    const fs::path own = configFolder / beside.filename();
    if (!platform::nameKind(own) && platform::nameKind(beside))
        return {own, beside};
    return {own, own};
}

fs::path userConfigFolder() { return platform::userConfigFolder(); }

fs::path runningExecutable(const char* argv0) { return platform::executablePath(argv0); }

} // namespace rutmire::run
