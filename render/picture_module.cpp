// The module that draws pictures (render/picture_code.h): the only code that
// links Cairo and Pango, loaded by a program the first time it draws.
#include <string>

#include "picture.h"
#include "picture_code.h"

namespace rutmire::render {

namespace {

// Runs `draw`, turning what it throws into the reason in `error`.
template <typename Draw>
bool caught(Draw draw, std::string& error) noexcept
{
    try {
        draw();
        return true;
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "the picture could not be drawn";
    }
    return false;
}

bool saveMap(const MapLayers& map, const PictureOptions& options, const std::filesystem::path& picture,
             std::string& error)
{
    return caught([&] { savePng(drawMap(map, options), picture, options.replaceExisting); }, error);
}

bool saveComparison(const MapLayers& after, const MapComparison& comparison, const PictureOptions& options,
                    const std::filesystem::path& picture, std::string& error)
{
    return caught([&] { savePng(drawComparison(after, comparison, options), picture, options.replaceExisting); },
                  error);
}

constexpr PictureCode Code{saveMap, saveComparison};

} // namespace

} // namespace rutmire::render

// Asked first, by a program of any version (picture_code.h): the identity of
// the build this module was made in, kept for as long as the module is
// loaded.
extern "C" __attribute__((visibility("default"))) const char* rutmire_picture_module_identity()
{
    static const std::string identity = rutmire::render::pictureInterfaceIdentity();
    return identity.c_str();
}

// Asked only once the identity is the program's own.
extern "C" __attribute__((visibility("default"))) const rutmire::render::PictureCode* rutmire_picture_code()
{
    return &rutmire::render::Code;
}
