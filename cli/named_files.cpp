/*
 * Decides whether a picture may be written under a name, comparing every name its links lead to
 * with the command's own files before looking at what already exists there.
 */
#include "named_files.h"

#include <filesystem>

#include "printable.h"
#include "platform/ascii_case.h"
#include "platform/files.h"
#include "platform/name_case.h"
#include "platform/paths.h"

namespace rutmire::cli {

bool isPngName(const std::string& name)
{
    // The length test keeps the subtraction from wrapping; ".png" alone passes.
    return name.size() >= 4 && platform::asciiLowered(name.substr(name.size() - 4)) == ".png";
}

std::vector<std::string> namesLeadingOn(const std::string& name)
{
    std::vector<std::string> names;
    for (const std::filesystem::path& path : platform::linkChain(platform::pathFromUtf8(name)))
        names.push_back(platform::utf8FromPath(path));
    // The name as given, not as the system's path spells it.
    names.front() = name;
    return names;
}

std::optional<std::string> pictureRefusal(const std::string& picture, const std::vector<NamedFile>& files, bool force)
{
    // This comes before the look at `force`, so --force never lets a picture replace one of
    // `files`.
    for (const std::string& name : namesLeadingOn(picture))
        for (const NamedFile& file : files)
            if (platform::namesSameFile(name, file.name))
                return "the picture " + picture + " would replace the " + file.role + " " + file.name +
                       "; name another picture";
    const std::optional<platform::NameKind> kind = platform::nameKind(platform::pathFromUtf8(picture));
    if (kind == platform::NameKind::Folder)
        return "the picture " + picture + " is a folder, not a file";
    // An empty `kind` means nothing was found under the name, so `force` is not needed.
    if (kind && !force)
        return "the picture " + picture + " already exists; use --force to replace it";
    return std::nullopt;
}

} // namespace rutmire::cli
