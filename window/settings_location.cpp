/*
 * Gathers what is on disk and what can be written, then leaves the choice to a function that works
 * from those facts alone. Each choice is a pair: the file to write, then the file to read.
 */
#include "settings_location.h"

#include "platform/files.h"
#include "platform/paths.h"

namespace rutmire::window {

namespace fs = std::filesystem;

fs::path settingsFileBeside(const fs::path& executable)
{
    fs::path path = executable;
    // "tool.exe" gives "tool.cfg", but only the last dot counts: "tool-1.2" gives "tool-1.cfg".
    path.replace_extension(".cfg");
    return path;
}

run::SettingsPlace settingsPlaceFor(const fs::path& executable, const std::optional<fs::path>& configFolder,
                                    const SettingsPlaceFacts& facts, BesideRule rule)
{
    const fs::path beside = settingsFileBeside(executable);
    const bool besideAllowed = rule == BesideRule::WhereWritable || facts.besidePresent;
    if (besideAllowed && facts.besideWritable)
        return {beside, beside};
    const fs::path readBeside = facts.besidePresent ? beside : fs::path();
    if (!configFolder)
        return {fs::path(), readBeside};
    const fs::path own = *configFolder / beside.filename();
    // Reading and writing differ only until the first save: once the user's own file exists it
    // wins, even with one still beside the executable.
    if (!facts.ownPresent && facts.besidePresent)
        return {own, beside};
    return {own, own};
}

run::SettingsPlace chooseSettingsFile(const fs::path& executable, const std::optional<fs::path>& configFolder,
                                      BesideRule rule)
{
    const fs::path beside = settingsFileBeside(executable);
    // A bare file name has an empty parent path, so the current folder is checked instead.
    const fs::path folder = beside.has_parent_path() ? beside.parent_path() : fs::path(".");
    SettingsPlaceFacts facts;
    facts.besidePresent = platform::nameKind(beside).has_value();
    facts.besideWritable =
        facts.besidePresent ? platform::canWrite(beside) && platform::canWrite(folder) : platform::canWrite(folder);
    facts.ownPresent = configFolder && platform::nameKind(*configFolder / beside.filename()).has_value();
    const run::SettingsPlace place = settingsPlaceFor(executable, configFolder, facts, rule);
    if (configFolder && place.file.parent_path() == *configFolder) {
        // With the error code a failed creation does not throw, and the place is returned all the
        // same.
        std::error_code ec;
        fs::create_directories(*configFolder, ec);
    }
    return place;
}

std::optional<fs::path> userConfigFolder() { return platform::userConfigFolder(); }

fs::path runningExecutable(const char* argv0) { return platform::executablePath(argv0); }

} // namespace rutmire::window
