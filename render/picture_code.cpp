/*
 * Finds the drawing module on disk, checks that it fits this program and hands out its table of
 * functions. loadPictureCode does the search once per process and keeps the outcome, good or bad,
 * for later callers; fromModule opens the file found and asks for its identity before its code.
 * The two save functions then call through that table and turn a false result back into an
 * exception.
 */
#include "picture_code.h"

#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "platform/loadable_module.h"
#include "platform/paths.h"

namespace rutmire::render {

namespace {

using IdentityFunction = const char* (*)();
using CodeFunction = const PictureCode* (*)();

// Has no lock of its own for the static handle: its one caller runs it inside call_once. Returns
// null with the reason in `why`.
const PictureCode* fromModule(const std::filesystem::path& file, std::string& why)
{
    // The module stays loaded for the process: the code it returns lives in it.
    static std::unique_ptr<platform::LoadableModule> module;
    module = platform::LoadableModule::open(file, why);
    if (!module)
        return nullptr;
    // A module of another build may hand over code for other layouts of the
    // maps, which would draw garbage or crash mid-picture: it is asked who it
    // is first, and nothing else of it is touched unless it is ours. One
    // without the question predates it.
    const auto identity = reinterpret_cast<IdentityFunction>(module->function(PictureIdentityFunction));
    const char* theirs = identity ? identity() : nullptr;
    // One side is a std::string, so this compares the text and not the addresses.
    if (!theirs || theirs != pictureInterfaceIdentity()) {
        why = "the picture module " + platform::utf8FromPath(file) +
              " belongs to another version of this program; use the one that came with it";
        return nullptr;
    }
    const auto code = reinterpret_cast<CodeFunction>(module->function(PictureCodeFunction));
    const PictureCode* picture = code ? code() : nullptr;
    if (!picture)
        why = platform::utf8FromPath(file) + " is not the picture module";
    return picture;
}

} // namespace

std::vector<std::filesystem::path> pictureModulePlaces(const std::filesystem::path& programFolder)
{
    const std::string name = platform::moduleFileName(PictureModuleName);
    std::vector<std::filesystem::path> places{programFolder / name};
#ifdef RUTMIRE_INSTALLED_PICTURE_FOLDER
    // An absolute folder here would replace programFolder altogether, as path's operator/ does.
    // The normalising is purely textual: bin/../lib becomes lib without looking at the disk.
    places.push_back(
        (programFolder / platform::pathFromUtf8(RUTMIRE_INSTALLED_PICTURE_FOLDER) / name).lexically_normal());
#endif
    return places;
}

const PictureCode* loadPictureCode(std::string& why)
{
    static std::once_flag once;
    static const PictureCode* code = nullptr;
    static std::string failure;
    std::call_once(once, [] {
        const std::vector<std::filesystem::path> places =
            pictureModulePlaces(platform::executablePath(nullptr).parent_path());
        for (const std::filesystem::path& place : places) {
            std::error_code error;
            // With the error_code overload a place that cannot be examined counts as absent
            // instead of throwing.
            if (std::filesystem::exists(place, error)) {
                // The first file present settles it: if it is refused, later places are not tried
                // and its reason is kept.
                code = fromModule(place, failure);
                return;
            }
        }
        failure = "the picture module is missing: it belongs at " + platform::utf8FromPath(places[0]);
        for (size_t i = 1; i < places.size(); ++i)
            failure += (i + 1 == places.size() ? " or " : ", ") + platform::utf8FromPath(places[i]);
    });
    // `why` is left as it was on success.
    if (!code)
        why = failure;
    return code;
}

void saveMapPictureWith(const PictureCode& code, const MapLayers& map, const PictureOptions& options,
                        const std::filesystem::path& picture)
{
    std::string error;
    if (!code.saveMap(map, options, picture, error))
        throw std::runtime_error(error);
}

void saveComparisonPictureWith(const PictureCode& code, const MapLayers& after, const MapComparison& comparison,
                               const PictureOptions& options, const std::filesystem::path& picture)
{
    std::string error;
    if (!code.saveComparison(after, comparison, options, picture, error))
        throw std::runtime_error(error);
}

} // namespace rutmire::render
