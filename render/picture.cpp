// The picture is laid out in two parts: the map, hexes in their columns
// inside a small margin, and under it the legend, a header of a line or two
// and then swatches with their names and counts in as many columns as fit.
// Hexes and marks are drawn without antialiasing, so every hex is filled
// with exactly one colour and neighbours meet without seams; the legend's
// text is antialiased. Text is laid out with Pango, which picks for each
// character a font that has it, so names in any script are drawn. The
// legend's text, swatches and spacing grow with the scale, so that it keeps
// its size beside the map.
#include "picture.h"

#include <cairo.h>
#include <pango/pangocairo.h>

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

// The legend's sizes in pixels at the default scale and below.
constexpr double FontSize = 11;
constexpr double HeaderFontSize = 12;
constexpr double LineHeight = 16;
constexpr double SwatchSize = 11;
constexpr double SwatchGap = 6;
constexpr double ColumnGap = 18;
constexpr double SwatchLine = 0.6;
// Above the default scale the legend grows with it, up to three times its
// size: beyond that it would crowd a map that a designer zooms into anyway.
constexpr double LargestZoom = 3;
// Pango's families: fontconfig falls back to any installed font that has
// a character the first lacks.
constexpr const char* FontFamily = "DejaVu Sans, Liberation Sans, WenQuanYi Micro Hei, sans-serif";

// The legend's sizes at one scale.
struct LegendSizes {
    explicit LegendSizes(int scale) : zoom(legendZoom(scale)) {}
    double zoom;
    double font() const { return FontSize * zoom; }
    double headerFont() const { return HeaderFontSize * zoom; }
    double line() const { return LineHeight * zoom; }
    double swatch() const { return SwatchSize * zoom; }
    double swatchGap() const { return SwatchGap * zoom; }
    double columnGap() const { return ColumnGap * zoom; }
    double swatchLine() const { return SwatchLine * zoom; }
};

// The picture is never narrower than this, so a small scale leaves room for
// three legend columns.
constexpr int MinPictureWidth = 600;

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

// A layout of one line of `text` at `size` pixels, for `cr`. Freed by the caller.
PangoLayout* textLayout(cairo_t* cr, const std::string& text, double size, bool bold)
{
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string(FontFamily);
    pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
    pango_font_description_set_weight(font, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
    return layout;
}

double textWidth(cairo_t* cr, const std::string& text, double size, bool bold)
{
    PangoLayout* layout = textLayout(cr, text, size, bold);
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    g_object_unref(layout);
    return width;
}

// The picture's width and the legend's layout for a map drawn at `scale`.
std::pair<int, LegendLayout> layOut(const Legend& legend, int scale)
{
    const LegendSizes sizes(scale);
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    double widest = 0;
    for (const LegendRow& row : legend.rows)
        widest = std::max(widest, textWidth(cr, row.text, sizes.font(), false));
    double widestHeader = 0;
    for (size_t i = 0; i < legend.header.size(); ++i)
        widestHeader = std::max(widestHeader, textWidth(cr, legend.header[i], sizes.headerFont(), i == 0));
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);

    LegendLayout layout;
    layout.columnWidth = sizes.swatch() + sizes.swatchGap() + std::ceil(widest) + sizes.columnGap();
    const double mapWidth = std::ceil(mapExtent(scale).x);
    const int width =
        static_cast<int>(std::max({mapWidth, double(MinPictureWidth), std::ceil(widestHeader) + 2 * MapMargin}));
    const double room = width - 2 * MapMargin + sizes.columnGap();
    layout.columns = std::max(1, static_cast<int>(room / layout.columnWidth));
    const int entries = static_cast<int>(legend.rows.size());
    layout.rows = (entries + layout.columns - 1) / layout.columns;
    layout.height = sizes.line() * (static_cast<double>(legend.header.size()) + 0.5 + layout.rows) + MapMargin;
    return {width, layout};
}

// One line of text whose baseline starts at (x, baseline).
void drawText(cairo_t* cr, double x, double baseline, const std::string& text, double size, bool bold)
{
    PangoLayout* layout = textLayout(cr, text, size, bold);
    setColour(cr, Palette::Ink);
    cairo_move_to(cr, x, baseline - static_cast<double>(pango_layout_get_baseline(layout)) / PANGO_SCALE);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
}

void drawLegend(cairo_t* cr, const Legend& legend, const LegendLayout& layout, double top, const LegendSizes& sizes)
{
    cairo_save(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    // The baseline stands a quarter of a line above the line's foot.
    const double descent = sizes.line() / 4;
    double y = top;
    for (size_t i = 0; i < legend.header.size(); ++i) {
        y += sizes.line();
        drawText(cr, MapMargin, y - descent, legend.header[i], sizes.headerFont(), i == 0);
    }
    y += sizes.line() / 2;
    for (size_t i = 0; i < legend.rows.size(); ++i) {
        const LegendRow& entry = legend.rows[i];
        // Column by column, top to bottom.
        const int column = static_cast<int>(i) / layout.rows;
        const int row = static_cast<int>(i) % layout.rows;
        const double x = MapMargin + column * layout.columnWidth;
        const double rowTop = y + row * sizes.line();
        const double swatchTop = rowTop + (sizes.line() - sizes.swatch()) / 2;
        cairo_rectangle(cr, x, swatchTop, sizes.swatch(), sizes.swatch());
        setColour(cr, entry.dot ? Palette::Paper : entry.colour);
        cairo_fill_preserve(cr);
        setColour(cr, Palette::Ink);
        cairo_set_line_width(cr, sizes.swatchLine());
        cairo_stroke(cr);
        if (entry.dot)
            fillDot(cr, Point{x + sizes.swatch() / 2, swatchTop + sizes.swatch() / 2}, sizes.swatch() / 3,
                    entry.colour);
        drawText(cr, x + sizes.swatch() + sizes.swatchGap(), rowTop + sizes.line() - descent, entry.text, sizes.font(),
                 false);
    }
    cairo_restore(cr);
}

} // namespace

double legendZoom(int scale) { return std::clamp(static_cast<double>(scale) / DefaultScale, 1.0, LargestZoom); }

int undrawableCharacters(const std::string& text)
{
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    int missing = 0;
    for (const bool bold : {false, true}) {
        PangoLayout* layout = textLayout(cr, text, FontSize, bold);
        missing = std::max(missing, pango_layout_get_unknown_glyphs_count(layout));
        g_object_unref(layout);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
    return missing;
}

// The image a picture owns.
struct Picture::Surface {
    explicit Surface(cairo_surface_t* image) : image(image) {}
    ~Surface() { cairo_surface_destroy(image); }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    cairo_surface_t* image;
};

Picture::Picture(int width, int height)
{
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        const std::string reason = cairo_status_to_string(cairo_surface_status(image));
        cairo_surface_destroy(image);
        throw std::runtime_error("cannot make a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                                 " pixels: " + reason);
    }
    m_surface = std::make_unique<Surface>(image);
    cairo_t* cr = cairo_create(image);
    setColour(cr, Palette::Paper);
    cairo_paint(cr);
    cairo_destroy(cr);
}

Picture::~Picture() = default;
Picture::Picture(Picture&& other) noexcept = default;
Picture& Picture::operator=(Picture&& other) noexcept = default;

int Picture::width() const { return cairo_image_surface_get_width(m_surface->image); }
int Picture::height() const { return cairo_image_surface_get_height(m_surface->image); }

Rgb Picture::pixel(int x, int y) const
{
    cairo_surface_t* image = m_surface->image;
    cairo_surface_flush(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    // RGB24 keeps each pixel in a native-endian 32-bit word, 0x00RRGGBB.
    uint32_t word = 0;
    std::memcpy(&word, data + static_cast<ptrdiff_t>(y) * stride + 4 * x, sizeof word);
    return Rgb{static_cast<uint8_t>(word >> 16), static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word)};
}

Rgb32Image drawMapImage(const std::vector<HexPaint>& hexes, int scale)
{
    const Picture picture = drawPlan(PicturePlan{hexes, {}}, scale);
    const Point extent = mapExtent(scale);
    Rgb32Image image;
    image.width = std::min(picture.width(), static_cast<int>(std::ceil(extent.x)));
    image.height = std::min(picture.height(), static_cast<int>(std::ceil(extent.y)));
    image.pixels = picture.rgb32Pixels(image.width, image.height);
    return image;
}

std::vector<uint32_t> Picture::rgb32Pixels(int width, int height) const
{
    width = std::clamp(width, 0, this->width());
    height = std::clamp(height, 0, this->height());
    cairo_surface_t* image = m_surface->image;
    cairo_surface_flush(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        uint32_t* row = pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        std::memcpy(row, data + static_cast<ptrdiff_t>(y) * stride, static_cast<size_t>(width) * sizeof(uint32_t));
        // RGB24 leaves the top byte undefined; RGB32 wants it 0xFF.
        for (int x = 0; x < width; ++x)
            row[x] |= 0xFF000000u;
    }
    return pixels;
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
    const cairo_status_t status = cairo_surface_write_to_png_stream(m_surface->image, append, &bytes);
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error(std::string("cannot encode the picture: ") + cairo_status_to_string(status));
    return bytes;
}

// Every hex is filled before any mark is drawn: at small scales a mark is
// wider than its hex and would otherwise be cut by the fills after it.
Picture drawPlan(const PicturePlan& plan, int scale)
{
    const auto [width, layout] = layOut(plan.legend, scale);
    const double mapHeight = std::ceil(mapExtent(scale).y);
    Picture picture(width, static_cast<int>(std::ceil(mapHeight + layout.height)));
    cairo_surface_t* image = picture.m_surface->image;
    cairo_t* cr = cairo_create(image);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    const HexIndex hexes = static_cast<HexIndex>(std::min<size_t>(plan.hexes.size(), HexCount));
    for (HexIndex hex = 0; hex < hexes; ++hex)
        fillHex(cr, hex, scale, plan.hexes[static_cast<size_t>(hex)].fill);
    for (HexIndex hex = 0; hex < hexes; ++hex) {
        const Mark mark = plan.hexes[static_cast<size_t>(hex)].mark;
        if (mark != Mark::None)
            fillDot(cr, hexCentre(hex, scale), markRadius(scale), markColour(mark));
    }
    drawLegend(cr, plan.legend, layout, mapHeight, LegendSizes(scale));
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_flush(image);
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error(std::string("cannot draw the picture: ") + cairo_status_to_string(status));
    return picture;
}

Picture drawMap(const MapLayers& map, const PictureOptions& options)
{
    return drawPlan(planMap(map, options.title), options.scale);
}

Picture drawComparison(const MapLayers& after, const MapComparison& comparison, const PictureOptions& options)
{
    return drawPlan(planComparison(after, comparison, options.title), options.scale);
}

void savePng(const Picture& picture, const std::filesystem::path& file, bool replaceExisting)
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
        const cairo_status_t status =
            cairo_surface_write_to_png_stream(picture.m_surface->image, append, &png.stream());
        if (status == CAIRO_STATUS_WRITE_ERROR)
            png.close(); // throws the system's cause of the failed write
        if (status != CAIRO_STATUS_SUCCESS)
            throw fail(std::string("cannot encode the picture: ") + cairo_status_to_string(status));
        png.commit(replaceExisting ? platform::Existing::Replace : platform::Existing::Keep);
    } catch (const platform::FileError& e) {
        throw fail(e.what());
    }
}

void SaveMapPicture(const std::filesystem::path& map, const std::filesystem::path& picture,
                    const PictureOptions& options)
{
    savePng(drawMap(ReadMapLayers(map), options), picture, options.replaceExisting);
}

MapComparison SaveComparisonPicture(const std::filesystem::path& before, const std::filesystem::path& after,
                                    const std::filesystem::path& picture, const PictureOptions& options)
{
    const MapLayers afterLayers = ReadMapLayers(after);
    const MapComparison comparison = compareMaps(ReadMapLayers(before), afterLayers);
    savePng(drawComparison(afterLayers, comparison, options), picture, options.replaceExisting);
    return comparison;
}

} // namespace rutmire::render
