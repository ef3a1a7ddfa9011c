// The picture is laid out in two parts: the map, hexes in their columns
// inside a small margin, and under it the legend, a header of a line or two
// and then swatches with their names and counts in as many columns as fit.
// Hexes and marks are drawn without antialiasing, so every hex is filled
// with exactly one colour and neighbours meet without seams; the legend's
// text is antialiased.
#include "picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <ostream>
#include <stdexcept>
#include <utility>

#include "platform/files.h"
#include "platform/paths.h"

namespace rutmire::render {

namespace {

using hexgrid::HexCount;
using hexgrid::HexIndex;

constexpr double FontSize = 11;
constexpr double HeaderFontSize = 12;
constexpr double LineHeight = 16;
constexpr double SwatchSize = 11;
constexpr double SwatchGap = 6;
constexpr double ColumnGap = 18;
// The picture is never narrower than this, so a small scale leaves room for
// three legend columns.
constexpr int MinPictureWidth = 600;
// A mark covers the middle of its hex, never less than a pixel.
constexpr double MarkShare = 0.45;
constexpr double MinMarkRadius = 0.8;

struct LegendEntry {
    Rgb colour;
    bool dot = false; // a mark: a dot of that colour on paper
    std::string text;
};

struct Legend {
    std::vector<std::string> header;
    std::vector<LegendEntry> entries;
};

void setColour(cairo_t* cr, Rgb c) { cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0); }

void hexPath(cairo_t* cr, Point centre, double radius)
{
    const auto corners = hexCorners(centre, radius);
    cairo_move_to(cr, corners[0].x, corners[0].y);
    for (size_t k = 1; k < corners.size(); ++k)
        cairo_line_to(cr, corners[k].x, corners[k].y);
    cairo_close_path(cr);
}

void fillHex(cairo_t* cr, HexIndex hex, int scale, Rgb colour)
{
    hexPath(cr, hexCentre(hex, scale), hexRadius(scale));
    setColour(cr, colour);
    cairo_fill(cr);
}

double markRadius(int scale) { return std::max(MarkShare * hexRadius(scale), MinMarkRadius); }

void fillDot(cairo_t* cr, Point centre, double radius, Rgb colour)
{
    cairo_new_sub_path(cr);
    cairo_arc(cr, centre.x, centre.y, radius, 0, 2 * std::numbers::pi);
    setColour(cr, colour);
    cairo_fill(cr);
}

// Where the legend's parts go, measured with the fonts it is drawn in.
struct LegendLayout {
    double columnWidth = 0;
    int columns = 1;
    int rows = 0;
    double height = 0;
};

double textWidth(cairo_t* cr, const std::string& text, double size, bool bold)
{
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    return extents.x_advance;
}

// The picture's width and the legend's layout for a map drawn at `scale`.
std::pair<int, LegendLayout> layOut(const Legend& legend, int scale)
{
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    double widest = 0;
    for (const LegendEntry& entry : legend.entries)
        widest = std::max(widest, textWidth(cr, entry.text, FontSize, false));
    double widestHeader = 0;
    for (size_t i = 0; i < legend.header.size(); ++i)
        widestHeader = std::max(widestHeader, textWidth(cr, legend.header[i], HeaderFontSize, i == 0));
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);

    LegendLayout layout;
    layout.columnWidth = SwatchSize + SwatchGap + std::ceil(widest) + ColumnGap;
    const double mapWidth = std::ceil(mapExtent(scale).x);
    const int width = static_cast<int>(std::max({mapWidth, double(MinPictureWidth), widestHeader + 2 * MapMargin}));
    const double room = width - 2 * MapMargin + ColumnGap;
    layout.columns = std::max(1, static_cast<int>(room / layout.columnWidth));
    const int entries = static_cast<int>(legend.entries.size());
    layout.rows = (entries + layout.columns - 1) / layout.columns;
    layout.height = LineHeight * (static_cast<double>(legend.header.size()) + 0.5 + layout.rows) + MapMargin;
    return {width, layout};
}

void drawText(cairo_t* cr, double x, double baseline, const std::string& text, double size, bool bold)
{
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    setColour(cr, Palette::Ink);
    cairo_move_to(cr, x, baseline);
    cairo_show_text(cr, text.c_str());
}

void drawLegend(cairo_t* cr, const Legend& legend, const LegendLayout& layout, double top)
{
    cairo_save(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    double y = top;
    for (size_t i = 0; i < legend.header.size(); ++i) {
        y += LineHeight;
        drawText(cr, MapMargin, y - 4, legend.header[i], HeaderFontSize, i == 0);
    }
    y += LineHeight / 2;
    for (size_t i = 0; i < legend.entries.size(); ++i) {
        const LegendEntry& entry = legend.entries[i];
        // Column by column, top to bottom.
        const int column = static_cast<int>(i) / layout.rows;
        const int row = static_cast<int>(i) % layout.rows;
        const double x = MapMargin + column * layout.columnWidth;
        const double rowTop = y + row * LineHeight;
        const double swatchTop = rowTop + (LineHeight - SwatchSize) / 2;
        cairo_rectangle(cr, x, swatchTop, SwatchSize, SwatchSize);
        setColour(cr, entry.dot ? Palette::Paper : entry.colour);
        cairo_fill_preserve(cr);
        setColour(cr, Palette::Ink);
        cairo_set_line_width(cr, 0.6);
        cairo_stroke(cr);
        if (entry.dot)
            fillDot(cr, Point{x + SwatchSize / 2, swatchTop + SwatchSize / 2}, SwatchSize / 3, entry.colour);
        drawText(cr, x + SwatchSize + SwatchGap, rowTop + LineHeight - 4, entry.text, FontSize, false);
    }
    cairo_restore(cr);
}

std::string counted(std::string_view name, int count) { return std::string(name) + "  " + std::to_string(count); }

// Draws the hexes with `paint` and the legend under them.
template <typename Paint>
Picture drawPicture(const Legend& legend, int scale, Paint paint)
{
    const auto [width, layout] = layOut(legend, scale);
    const double mapHeight = std::ceil(mapExtent(scale).y);
    Picture picture(width, static_cast<int>(std::ceil(mapHeight + layout.height)));
    cairo_t* cr = cairo_create(picture.surface());
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    paint(cr);
    drawLegend(cr, legend, layout, mapHeight);
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_flush(picture.surface());
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error(std::string("cannot draw the picture: ") + cairo_status_to_string(status));
    return picture;
}

} // namespace

Picture::Picture(int width, int height)
    : m_surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height))
{
    if (cairo_surface_status(m_surface) != CAIRO_STATUS_SUCCESS) {
        const std::string reason = cairo_status_to_string(cairo_surface_status(m_surface));
        cairo_surface_destroy(m_surface);
        throw std::runtime_error("cannot make a picture of " + std::to_string(width) + " x " +
                                 std::to_string(height) + " pixels: " + reason);
    }
    cairo_t* cr = cairo_create(m_surface);
    setColour(cr, Palette::Paper);
    cairo_paint(cr);
    cairo_destroy(cr);
}

Picture::~Picture()
{
    if (m_surface)
        cairo_surface_destroy(m_surface);
}

Picture::Picture(Picture&& other) noexcept
    : m_surface(std::exchange(other.m_surface, nullptr))
{
}

Picture& Picture::operator=(Picture&& other) noexcept
{
    std::swap(m_surface, other.m_surface);
    return *this;
}

int Picture::width() const { return cairo_image_surface_get_width(m_surface); }
int Picture::height() const { return cairo_image_surface_get_height(m_surface); }

Rgb Picture::pixel(int x, int y) const
{
    cairo_surface_flush(m_surface);
    const unsigned char* data = cairo_image_surface_get_data(m_surface);
    const int stride = cairo_image_surface_get_stride(m_surface);
    // RGB24 keeps each pixel in a native-endian 32-bit word, 0x00RRGGBB.
    uint32_t word = 0;
    std::memcpy(&word, data + static_cast<ptrdiff_t>(y) * stride + 4 * x, sizeof word);
    return Rgb{static_cast<uint8_t>(word >> 16), static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word)};
}

Rgb Picture::pixelAt(Point point) const
{
    return pixel(static_cast<int>(std::floor(point.x)), static_cast<int>(std::floor(point.y)));
}

std::vector<uint8_t> Picture::pngBytes() const
{
    std::vector<uint8_t> bytes;
    const auto append = [](void* closure, const unsigned char* data, unsigned int length) {
        auto* out = static_cast<std::vector<uint8_t>*>(closure);
        out->insert(out->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
    };
    const cairo_status_t status = cairo_surface_write_to_png_stream(m_surface, append, &bytes);
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error(std::string("cannot encode the picture: ") + cairo_status_to_string(status));
    return bytes;
}

Rgb comparisonColour(const MapLayers& after, const MapComparison& comparison, HexIndex hex)
{
    const Rgb faded = fadedColour(fillColour(lookOf(after, hex)));
    if (!comparison.changed(hex))
        return faded;
    const Change mark = comparison.marks[static_cast<size_t>(hex)];
    return isTintChange(mark) ? blend(faded, changeColour(mark), TintShare) : changeColour(mark);
}

Picture drawMap(const MapLayers& map, const PictureOptions& options)
{
    std::vector<HexLook> looks(HexCount);
    std::array<int, GroundKinds> grounds{};
    int woods = 0, roads = 0, smoke = 0;
    std::array<int, 5> marks{};
    int lowest = 0, highest = 0;
    for (HexIndex hex = 0; hex < HexCount; ++hex) {
        const HexLook look = lookOf(map, hex);
        looks[static_cast<size_t>(hex)] = look;
        ++grounds[static_cast<size_t>(look.ground)];
        woods += look.cover == Cover::Woods;
        roads += look.cover == Cover::Road;
        smoke += look.smokeLevel > 0;
        ++marks[static_cast<size_t>(look.mark)];
        lowest = hex == 0 ? look.elevation : std::min<int>(lowest, look.elevation);
        highest = hex == 0 ? look.elevation : std::max<int>(highest, look.elevation);
    }

    Legend legend;
    legend.header.push_back(options.title);
    legend.header.push_back("elevation " + std::to_string(lowest) + " to " + std::to_string(highest) +
                            " m: higher ground lighter, below 0 m darker");
    for (int g = 0; g < GroundKinds; ++g)
        if (grounds[static_cast<size_t>(g)] > 0)
            legend.entries.push_back({groundColour(Ground(g)), false, counted(groundName(Ground(g)), grounds[static_cast<size_t>(g)])});
    legend.entries.push_back({Palette::Woods, false, counted("woods", woods)});
    legend.entries.push_back({Palette::Road, false, counted("secondary road", roads)});
    legend.entries.push_back({blend(Palette::Paper, Palette::Smoke, 0.75), false, counted("smoke", smoke)});
    for (const Mark mark : {Mark::Impassable, Mark::Walls, Mark::Mud, Mark::Trail})
        legend.entries.push_back({markColour(mark), true, counted(markName(mark), marks[static_cast<size_t>(mark)])});

    const int scale = options.scale;
    return drawPicture(legend, scale, [&](cairo_t* cr) {
        for (HexIndex hex = 0; hex < HexCount; ++hex)
            fillHex(cr, hex, scale, fillColour(looks[static_cast<size_t>(hex)]));
        for (HexIndex hex = 0; hex < HexCount; ++hex) {
            const Mark mark = looks[static_cast<size_t>(hex)].mark;
            if (mark != Mark::None)
                fillDot(cr, hexCentre(hex, scale), markRadius(scale), markColour(mark));
        }
    });
}

Picture drawComparison(const MapLayers& after, const MapComparison& comparison, const PictureOptions& options)
{
    Legend legend;
    legend.header.push_back(options.title);
    legend.header.push_back(comparison.changedHexes == 0
                                ? std::string("no hex differs")
                                : std::to_string(comparison.changedHexes) + " of " + std::to_string(HexCount) +
                                      " hexes differ, each marked by its first kind of change:");
    for (int k = 0; k < ChangeKinds; ++k) {
        const int marked = comparison.markedCounts[static_cast<size_t>(k)];
        const int all = comparison.changeCounts[static_cast<size_t>(k)];
        if (all == 0)
            continue;
        std::string text = counted(changeName(Change(k)), marked);
        if (all > marked)
            text += " (" + std::to_string(all) + " in all)";
        const Rgb swatch = isTintChange(Change(k)) ? blend(Palette::Paper, changeColour(Change(k)), TintShare)
                                                   : changeColour(Change(k));
        legend.entries.push_back({swatch, false, text});
    }

    const int scale = options.scale;
    return drawPicture(legend, scale, [&](cairo_t* cr) {
        for (HexIndex hex = 0; hex < HexCount; ++hex) {
            fillHex(cr, hex, scale, comparisonColour(after, comparison, hex));
        }
    });
}

void savePng(const Picture& picture, const std::filesystem::path& file)
{
    const auto fail = [&](const std::string& reason) {
        return std::runtime_error("cannot write " + platform::utf8FromPath(file) + ": " + reason);
    };
    try {
        platform::ReplacementFile png(file);
        const auto append = [](void* closure, const unsigned char* data, unsigned int length) {
            std::ostream& out = *static_cast<std::ostream*>(closure);
            out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(length));
            return out ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
        };
        const cairo_status_t status = cairo_surface_write_to_png_stream(picture.surface(), append, &png.stream());
        if (status == CAIRO_STATUS_WRITE_ERROR)
            png.close(); // throws the system's cause of the failed write
        if (status != CAIRO_STATUS_SUCCESS)
            throw fail(std::string("cannot encode the picture: ") + cairo_status_to_string(status));
        png.commit();
    } catch (const platform::FileError& e) {
        throw fail(e.what());
    }
}

void SaveMapPicture(const std::filesystem::path& map, const std::filesystem::path& picture,
                    const PictureOptions& options)
{
    savePng(drawMap(ReadMapLayers(map), options), picture);
}

MapComparison SaveComparisonPicture(const std::filesystem::path& before, const std::filesystem::path& after,
                                    const std::filesystem::path& picture, const PictureOptions& options)
{
    const MapLayers afterLayers = ReadMapLayers(after);
    const MapComparison comparison = compareMaps(ReadMapLayers(before), afterLayers);
    savePng(drawComparison(afterLayers, comparison, options), picture);
    return comparison;
}

} // namespace rutmire::render
