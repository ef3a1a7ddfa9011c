// The module that draws pictures (render/picture_code.h): the only code that
// links Cairo and Pango, loaded by a program the first time it draws.
#include "picture.h"
#include "picture_code.h"

namespace rutmire::render {

namespace {

void saveMap(const MapLayers& map, const PictureOptions& options, const std::filesystem::path& picture)
{
    savePng(drawMap(map, options), picture);
}

void saveComparison(const MapLayers& after, const MapComparison& comparison, const PictureOptions& options,
                    const std::filesystem::path& picture)
{
    savePng(drawComparison(after, comparison, options), picture);
}

constexpr PictureCode Code{saveMap, saveComparison};

} // namespace

} // namespace rutmire::render

extern "C" __attribute__((visibility("default"))) const rutmire::render::PictureCode* rutmire_picture_code()
{
    return &rutmire::render::Code;
}
