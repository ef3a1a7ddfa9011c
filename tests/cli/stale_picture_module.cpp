// A picture module of another build of the program, for the tests of where
// the tool finds its module and which it accepts: it says it belongs to
// another version, or, built with RUTMIRE_STALE_WITHOUT_IDENTITY, is older
// than the question altogether. Its code, were it ever called, would write a
// file where the picture goes and say it drew it, as a module drawing
// with another layout of the maps might write anything, or crash.
#include <filesystem>
#include <fstream>
#include <string>

#include "render/picture_code.h"

namespace {

bool writeSomething(const std::filesystem::path& picture, std::string& error)
{
    std::ofstream out(picture, std::ios::binary);
    out << "drawn by a picture module of another version\n";
    if (!out)
        error = "cannot write " + picture.string();
    return static_cast<bool>(out);
}

bool saveMap(const rutmire::render::MapLayers&, const rutmire::render::PictureOptions&,
             const std::filesystem::path& picture, std::string& error)
{
    return writeSomething(picture, error);
}

bool saveComparison(const rutmire::render::MapLayers&, const rutmire::render::MapComparison&,
                    const rutmire::render::PictureOptions&, const std::filesystem::path& picture, std::string& error)
{
    return writeSomething(picture, error);
}

constexpr rutmire::render::PictureCode Code{saveMap, saveComparison};

} // namespace

#ifndef RUTMIRE_STALE_WITHOUT_IDENTITY
extern "C" __attribute__((visibility("default"))) const char* rutmire_picture_module_identity()
{
    return "Rutmire 0.0.1, a build of long ago";
}
#endif

extern "C" __attribute__((visibility("default"))) const rutmire::render::PictureCode* rutmire_picture_code()
{
    return &Code;
}
