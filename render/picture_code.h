// The drawing of pictures as a program reaches it without linking Cairo and
// Pango: a module of its own (rutmire-pictures), loaded the first time a
// picture is asked for, so that a run that draws none never loads the
// drawing libraries. No Cairo here.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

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
void saveMapPictureWith(const PictureCode& code, const MapLayers& map, const PictureOptions& options,
                        const std::filesystem::path& picture);
void saveComparisonPictureWith(const PictureCode& code, const MapLayers& after, const MapComparison& comparison,
                               const PictureOptions& options, const std::filesystem::path& picture);

// The module's file name, without the system's ending (platform::moduleFileName).
inline constexpr const char* PictureModuleName = "rutmire-pictures";
// The C name of the function a module is asked first, `const char*
// rutmire_picture_module_identity(void)`: the identity of the build it was
// made from, pictureInterfaceIdentity() there. Its signature never changes,
// so that a module of any other version can be asked it safely; nothing else
// of a module is touched before its answer matches the program's.
inline constexpr const char* PictureIdentityFunction = "rutmire_picture_module_identity";
// The C name of the module's function that returns its PictureCode.
inline constexpr const char* PictureCodeFunction = "rutmire_picture_code";

// What a module and a program must share to pass PictureCode and the maps
// between them: the project's version, a digest of the headers of every
// library whose types cross (render/ and all it includes of ours), the
// compiler, and the sizes of what is handed across. Another build of the
// program whose interface differs in any of them gives another identity.
std::string pictureInterfaceIdentity();

// Where a program in `programFolder` looks for the module, in this order:
// beside itself, then, installed, in its own folder below the library folder
// (bin/ beside lib/rutmire/). Nowhere else: a module elsewhere, the build
// tree's say, is not the one that came with this copy of the program.
std::vector<std::filesystem::path> pictureModulePlaces(const std::filesystem::path& programFolder);

// The picture code, loaded on the first call from the first of
// pictureModulePlaces(the running executable's folder) that is there. Null,
// with the reason in `why`, when none is there, or when the module there
// cannot be loaded or belongs to another version of the program (its
// identity is not pictureInterfaceIdentity()).
const PictureCode* loadPictureCode(std::string& why);

} // namespace rutmire::render
