// Pictures of maps: a plan (picture_plan.h) drawn hex by hex with its legend,
// and the PNG files they are saved as. Drawing is done with Cairo and the
// text with Pango on an image held in memory, which no caller sees.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "change_colours.h"
#include "hex_geometry.h"
#include "hex_look.h"
#include "picture_plan.h"

namespace rutmire::render {

// Scales a designer may ask for, in pixels per column.
constexpr int MinScale = 1;
constexpr int MaxScale = 24;
constexpr int DefaultScale = 4;

// How many times its size at the default scale the legend is drawn at
// `scale`: 1 up to the default scale, growing with the scale above it, at
// most 3.
double legendZoom(int scale);

// How many characters of `text` no installed font can draw (Pango's unknown
// glyphs), in the legend's fonts; 0 when all of it shows.
int undrawableCharacters(const std::string& text);

struct PictureOptions {
    int scale = DefaultScale;
    // The first line of the legend, e.g. the map's file name.
    std::string title;
    // Whether a picture file may be replaced: false where the caller found
    // none and has no consent, so one that appears meanwhile is kept.
    bool replaceExisting = true;
};

// An opaque RGB image: the map at the top, the legend below it.
class Picture {
public:
    // White all over. Throws std::runtime_error when Cairo cannot make it.
    Picture(int width, int height);
    ~Picture();
    Picture(Picture&& other) noexcept;
    Picture& operator=(Picture&& other) noexcept;
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    int width() const;
    int height() const;

    // The colour of the pixel at (x, y), both within the picture.
    Rgb pixel(int x, int y) const;
    // The colour of the pixel that holds the point.
    Rgb pixelAt(Point point) const;

    // The picture as a PNG file's bytes. Throws std::runtime_error.
    std::vector<uint8_t> pngBytes() const;

    // The pixels of the rectangle at the top left, `width` by `height` (each
    // at most the picture's), row by row: one 32-bit word 0xFFRRGGBB per
    // pixel, as a toolkit's RGB32 image holds it, so that a window can show
    // the picture without decoding a file.
    std::vector<uint32_t> rgb32Pixels(int width, int height) const;

private:
    // The image in memory.
    struct Surface;
    std::unique_ptr<Surface> m_surface;

    friend Picture drawPlan(const PicturePlan& plan, int scale);
    friend void savePng(const Picture& picture, const std::filesystem::path& file, bool replaceExisting);
};

// The plan's hexes at `scale`, each filled and then marked, and its legend
// under them. Throws std::runtime_error when Cairo cannot draw it.
Picture drawPlan(const PicturePlan& plan, int scale);

// The hexes alone at `scale`, with no legend: the map part of drawPlan's
// picture, as pixels. Throws std::runtime_error when Cairo cannot draw it.
Rgb32Image drawMapImage(const std::vector<HexPaint>& hexes, int scale);

// drawPlan(planMap(map, options.title), options.scale): the map with a legend
// of what is there and the number of hexes of each.
Picture drawMap(const MapLayers& map, const PictureOptions& options);

// drawPlan(planComparison(after, comparison, options.title), options.scale):
// `after` faded, with each hex that differs marked by its kind, and a legend
// of the kinds with their counts.
Picture drawComparison(const MapLayers& after, const MapComparison& comparison, const PictureOptions& options);

// Writes the picture as a PNG under a temporary name of its own beside
// `file` (platform::ReplacementFile) and renames it over `file` once
// complete. Throws std::runtime_error naming the file and the system's
// reason; an old file stays as it was and no temporary file is left. Without
// `replaceExisting` the rename itself refuses to replace a file there ("it
// already exists").
void savePng(const Picture& picture, const std::filesystem::path& file, bool replaceExisting = true);

// Reads the map, draws it and saves the picture. Throws
// mapfile::MapFileError for a damaged map and std::runtime_error when a file
// cannot be opened, read or written; the messages name the file.
void SaveMapPicture(const std::filesystem::path& map, const std::filesystem::path& picture,
                    const PictureOptions& options);

// Reads both maps, compares them, draws `after` with the hexes that differ
// from `before` marked, saves the picture and returns the comparison. Throws
// as SaveMapPicture.
MapComparison SaveComparisonPicture(const std::filesystem::path& before, const std::filesystem::path& after,
                                    const std::filesystem::path& picture, const PictureOptions& options);

} // namespace rutmire::render
