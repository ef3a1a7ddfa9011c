// The identity a picture module and a program compare before any picture code
// crosses between them (picture_code.h). Compiled into each side from its own
// build: the module's copy answers for the module, the program's for it.
#include <filesystem>
#include <string>

#include "picture_code.h"
#include "picture_interface_digest.h" // made by cmake/picture_interface_digest.cmake
#include "changes/map_comparison.h"
#include "changes/map_layers.h"

namespace rutmire::render {

std::string pictureInterfaceIdentity()
{
    // The sizes catch what the headers' digest cannot: another standard
    // library's strings and paths, another compiler's packing.
    const auto sizes = std::to_string(sizeof(PictureCode)) + " " + std::to_string(sizeof(MapLayers)) + " " +
                       std::to_string(sizeof(MapComparison)) + " " + std::to_string(sizeof(PictureOptions)) + " " +
                       std::to_string(sizeof(std::string)) + " " + std::to_string(sizeof(std::filesystem::path));
#ifdef __VERSION__
    const std::string compiler = __VERSION__;
#else
    const std::string compiler = "unknown";
#endif
    return "Rutmire " RUTMIRE_PICTURE_INTERFACE_VERSION ", headers " RUTMIRE_PICTURE_INTERFACE_DIGEST ", compiler " +
           compiler + ", sizes " + sizes;
}

} // namespace rutmire::render
