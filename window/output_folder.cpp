/*
 * Refuses an output name whose parent folder is not an existing directory; a bare file name
 * passes.
 */
#include "output_folder.h"

#include <filesystem>
#include <system_error>

#include "platform/paths.h"
#include "window/window_texts.h"

namespace rutmire::window {

std::optional<std::string> missingFolderRefusal(const std::string& name)
{
    const std::filesystem::path folder = platform::pathFromUtf8(name).parent_path();
    if (folder.empty())
        return std::nullopt;
    std::error_code ec;
    // With `ec` a failed lookup gives false instead of throwing, so it refuses too.
    if (std::filesystem::is_directory(folder, ec))
        return std::nullopt;
    return std::string(MissingFolderPrefix) + platform::utf8FromPath(folder) + std::string(MissingFolderSuffix);
}

} // namespace rutmire::window
