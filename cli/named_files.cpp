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
    return name.size() >= 4 && platform::asciiLowered(name.substr(name.size() - 4)) == ".png";
}

std::vector<std::string> namesLeadingOn(const std::string& name)
{
    std::vector<std::string> names{name};
    std::filesystem::path path = platform::pathFromUtf8(name);
    std::error_code error;
    // As many links in a row as Linux follows.
    for (int hop = 0; hop < 40 && std::filesystem::is_symlink(std::filesystem::symlink_status(path, error)); ++hop) {
        const std::filesystem::path target = std::filesystem::read_symlink(path, error);
        if (error)
            break;
        path = target.is_absolute() ? target : path.parent_path() / target;
        names.push_back(platform::utf8FromPath(path));
    }
    return names;
}

std::optional<std::string> pictureRefusal(const std::string& picture, const std::vector<NamedFile>& files, bool force)
{
    for (const std::string& name : namesLeadingOn(picture))
        for (const NamedFile& file : files)
            if (platform::namesSameFile(name, file.name))
                return "the picture " + picture + " would replace the " + file.role + " " + file.name +
                       "; name another picture";
    const std::optional<platform::NameKind> kind = platform::nameKind(platform::pathFromUtf8(picture));
    if (kind == platform::NameKind::Folder)
        return "the picture " + picture + " is a folder, not a file";
    if (kind && !force)
        return "the picture " + picture + " already exists; use --force to replace it";
    return std::nullopt;
}

} // namespace rutmire::cli
