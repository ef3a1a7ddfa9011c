/*
 * Derives a map's title file name from its text and fills all of a MapName's fields at
 * construction.
 */
#include "map_name.h"

#include "paths.h"

namespace rutmire::platform {

std::string titleFileNameOf(std::string_view mapName)
{
    size_t separator = std::string_view::npos;
    for (size_t i = 0; i < mapName.size(); ++i)
        if (endsFolderOrDrive(mapName[i]))
            separator = i;
    const size_t dot = mapName.rfind('.');
    // In "a.b/out" the dot at 1 comes before the separator at 3, so nothing is cut.
    const bool hasExtension = dot != std::string_view::npos && (separator == std::string_view::npos || dot > separator);
    std::string name(hasExtension ? mapName.substr(0, dot) : mapName);
    return name + ".cmt";
}

// The later fields read m_text, not the moved-from utf8, so it must stay declared first. An empty
// name keeps an empty title, not ".cmt".
MapName::MapName(std::string utf8)
    : m_text(std::move(utf8))
    , m_path(pathFromUtf8(m_text))
    , m_titleText(m_text.empty() ? std::string() : titleFileNameOf(m_text))
    , m_titlePath(pathFromUtf8(m_titleText))
{}

} // namespace rutmire::platform
