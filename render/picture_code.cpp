/*
 * Finds the picture module on disk, loads it once per process and hands out the table of functions
 * it returns. The search runs inside a call_once, and its outcome, a table or a reason, is kept in
 * statics that later calls read. The two save functions call through that table and turn a false
 * result back into an exception on the program's side of the module's edge.
 */
#include "picture_code.h"

#include <memory>
#include <mutex>
#include <stdexcept>

#include "platform/loadable_module.h"
#include "platform/paths.h"

namespace rutmire::render {

namespace {

using CodeFunction = const PictureCode* (*)();

const PictureCode* fromModule(const std::filesystem::path& file, std::string& why)
{
    // The module stays loaded for the process: the code it returns lives in it.
    static std::unique_ptr<platform::LoadableModule> module;
    module = platform::LoadableModule::open(file, why);
    if (!module)
        return nullptr;
    // The cast checks nothing: the name must belong to a function taking no arguments and
    // returning a PictureCode pointer, as rutmire_picture_code does.
    const auto code = reinterpret_cast<CodeFunction>(module->function(PictureCodeFunction));
    if (!code) {
        why = platform::utf8FromPath(file) + " is not the picture module";
        return nullptr;
    }
    return code();
}

} // namespace

const PictureCode* loadPictureCode(std::string& why)
{
    static std::once_flag once;
    static const PictureCode* code = nullptr;
    static std::string failure;
    std::call_once(once, [] {
        const std::string name = platform::moduleFileName(PictureModuleName);
        const std::filesystem::path folder = platform::executablePath(nullptr).parent_path();
        const std::filesystem::path beside = folder / name;
        std::error_code error;
        // The first file found settles the search: if it exists but does not load, its reason is
        // kept and no later place is tried. An error from exists counts as not found.
        if (std::filesystem::exists(beside, error)) {
            code = fromModule(beside, failure);
            return;
        }
#ifdef RUTMIRE_INSTALLED_PICTURE_FOLDER
        // An installed program: bin/ beside lib/rutmire/.
        const std::filesystem::path installed = folder / RUTMIRE_INSTALLED_PICTURE_FOLDER / name;
        if (std::filesystem::exists(installed, error)) {
            code = fromModule(installed, failure);
            return;
        }
#endif
#ifdef RUTMIRE_PICTURE_MODULE
        // A program of this build outside the executable's folder (a test).
        code = fromModule(platform::pathFromUtf8(RUTMIRE_PICTURE_MODULE), failure);
#else
        failure = "the picture module " + platform::utf8FromPath(beside) + " is missing";
#endif
    });
    // A failure is remembered too, so later calls give the same reason without searching again; on
    // success `why` is left untouched.
    if (!code)
        why = failure;
    return code;
}

void saveMapPicture(const PictureCode& code, const MapLayers& map, const PictureOptions& options,
                    const std::filesystem::path& picture)
{
    std::string error;
    if (!code.saveMap(map, options, picture, error))
        throw std::runtime_error(error);
}

void saveComparisonPicture(const PictureCode& code, const MapLayers& after, const MapComparison& comparison,
                           const PictureOptions& options, const std::filesystem::path& picture)
{
    std::string error;
    if (!code.saveComparison(after, comparison, options, picture, error))
        throw std::runtime_error(error);
}

} // namespace rutmire::render
