// A map's name as it travels through the program: made once where a name
// enters (the command line, the window), from the UTF-8 text the designer
// gave, and handed down as one value that knows the map's path, its title
// file's name and path, and how to name itself in a message.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace rutmire::platform {

// The title file's name for a map's name, the game's way: the extension
// replaced by ".cmt", where the extension is the part from the last dot after
// the last '\\', '/' or ':' (on every system, since the game's names are
// Windows names); a name without one gets ".cmt" appended.
// "C:\my.maps\out" -> "C:\my.maps\out.cmt".
std::string titleFileNameOf(std::string_view mapName);

class MapName {
public:
    MapName() = default;
    // Implicit, so that a name given as text becomes a MapName where it is
    // handed to the run.
    MapName(std::string utf8);
    MapName(const char* utf8) : MapName(std::string(utf8)) {}

    bool empty() const { return m_text.empty(); }
    // As the designer gave it: for messages and the settings file.
    const std::string& text() const { return m_text; }
    const std::filesystem::path& path() const { return m_path; }

    // The title file beside the map.
    const std::string& titleText() const { return m_titleText; }
    const std::filesystem::path& titlePath() const { return m_titlePath; }

    // The name in double quotes, as messages name files.
    std::string quoted() const { return "\"" + m_text + "\""; }

    bool operator==(const MapName& other) const { return m_text == other.m_text; }

private:
    std::string m_text;
    std::filesystem::path m_path;
    std::string m_titleText;
    std::filesystem::path m_titlePath;
};

} // namespace rutmire::platform
