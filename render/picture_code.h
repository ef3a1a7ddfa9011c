// The drawing of pictures as a program reaches it without linking Cairo and
// Pango: a module of its own (rutmire-pictures), loaded the first time a
// picture is asked for, so that a run that draws none never loads the
// drawing libraries. No Cairo here.
#pragma once

#include <filesystem>
#include <string>

#include "picture.h"

namespace rutmire::render {

// What the module offers. Nothing is thrown across its edge (the module and
// a program may each have a C++ runtime of their own): each returns false
// with the reason in `error`, the message savePng or the drawing would
// throw ("cannot write b.png: ...").
struct PictureCode {
    // savePng(drawMap(map, options), picture)
    bool (*saveMap)(const MapLayers& map, const PictureOptions& options, const std::filesystem::path& picture,
                    std::string& error);
    // savePng(drawComparison(after, comparison, options), picture)
    bool (*saveComparison)(const MapLayers& after, const MapComparison& comparison, const PictureOptions& options,
                           const std::filesystem::path& picture, std::string& error);
};

// The same as functions that throw std::runtime_error with the reason.
void saveMapPicture(const PictureCode& code, const MapLayers& map, const PictureOptions& options,
                    const std::filesystem::path& picture);
void saveComparisonPicture(const PictureCode& code, const MapLayers& after, const MapComparison& comparison,
                           const PictureOptions& options, const std::filesystem::path& picture);

// The module's file name, beside the executable.
inline constexpr const char* PictureModuleName = "rutmire-pictures";
// The C name of the module's one function, which returns its PictureCode.
inline constexpr const char* PictureCodeFunction = "rutmire_picture_code";

// The picture code, loaded on the first call: from the module beside the
// running executable, else from where this build made it. Null, with the
// reason in `why`, when neither can be loaded.
const PictureCode* loadPictureCode(std::string& why);

} // namespace rutmire::render
