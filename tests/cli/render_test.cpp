#include <gtest/gtest.h>

#include <cairo.h>

#include <cstring>
#include <memory>

#include "cli_runner.h"
#include "render/hex_geometry.h"
#include "render/hex_look.h"
#include "render/map_comparison.h"
#include "render/map_layers.h"
#include "render/picture.h"

namespace rutmire::cli {
namespace {

using testing::bytesOf;
using testing::CliRunner;
using testing::sampleMap;

// A PNG file read back with Cairo.
class PngImage {
public:
    explicit PngImage(const std::string& file) : m_surface(cairo_image_surface_create_from_png(file.c_str())) {}
    ~PngImage() { cairo_surface_destroy(m_surface); }
    bool valid() const { return cairo_surface_status(m_surface) == CAIRO_STATUS_SUCCESS; }
    int width() const { return cairo_image_surface_get_width(m_surface); }
    render::Rgb at(render::Point point) const
    {
        const unsigned char* data = cairo_image_surface_get_data(m_surface);
        const int stride = cairo_image_surface_get_stride(m_surface);
        uint32_t word = 0;
        std::memcpy(&word, data + static_cast<int>(point.y) * stride + 4 * static_cast<int>(point.x), sizeof word);
        return render::Rgb{static_cast<uint8_t>(word >> 16), static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word)};
    }

private:
    cairo_surface_t* m_surface;
};

using RenderVerb = CliRunner;

TEST_F(RenderVerb, DrawsAMapAsItsHexesAre)
{
    ASSERT_EQ(cli({"render", sampleMap(), file("sample.png"), "--scale", "3"}), ExitDone) << err.str();
    EXPECT_NE(out.str().find("sample.png"), std::string::npos) << out.str();
    const PngImage png(file("sample.png"));
    ASSERT_TRUE(png.valid());
    EXPECT_GE(png.width(), 240 * 3);
    const render::MapLayers map = render::ReadMapLayers(sampleMap());
    int wrong = 0;
    for (hexgrid::HexIndex hex = 0; hex < hexgrid::HexCount; hex += 7) {
        const render::HexLook look = render::lookOf(map, hex);
        // A mark covers the centre of its hex.
        const render::Rgb expected = look.mark == render::Mark::None ? render::fillColour(look) : render::markColour(look.mark);
        wrong += png.at(render::hexCentre(hex, 3)) != expected;
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(RenderVerb, ComparesARunsOutputWithItsInput)
{
    ASSERT_EQ(cli({"run", "daubster", sampleMap(), file("out.dat"), "--seed", "7", "--chance", "20"}), ExitDone);
    ASSERT_EQ(cli({"render", file("out.dat"), file("changes.png"), "--compare", sampleMap(), "--scale", "2"}), ExitDone)
        << err.str();
    const render::MapLayers after = render::ReadMapLayers(file("out.dat"));
    const render::MapComparison comparison = render::compareMaps(render::ReadMapLayers(sampleMap()), after);
    ASSERT_GT(comparison.changedHexes, 100);
    // Daubster only adds mud here, and each hex it changed is counted once.
    EXPECT_EQ(comparison.markedCounts[static_cast<size_t>(render::Change::MudGained)], comparison.changedHexes);
    const std::string n = std::to_string(comparison.changedHexes);
    EXPECT_NE(out.str().find("hexes that differ: " + n + "\n  gained mud: " + n + " (" + n + " marked)\n"),
              std::string::npos)
        << out.str();

    const PngImage png(file("changes.png"));
    ASSERT_TRUE(png.valid());
    int wrong = 0;
    for (hexgrid::HexIndex hex = 0; hex < hexgrid::HexCount; ++hex)
        wrong += png.at(render::hexCentre(hex, 2)) != render::comparisonColour(after, comparison, hex);
    EXPECT_EQ(wrong, 0);

    ASSERT_EQ(cli({"render", sampleMap(), file("same.png"), "--compare", sampleMap()}), ExitDone);
    EXPECT_NE(out.str().find("hexes that differ: 0\n"), std::string::npos) << out.str();
}

TEST_F(RenderVerb, RefusesWhatItCannotDraw)
{
    const std::vector<uint8_t> sample = bytesOf(sampleMap());
    testing::writeBytes(file("cut.dat"), sample, 120000);
    struct Case {
        std::vector<std::string> args;
        int exit;
        std::string says;
    };
    const Case cases[] = {
        {{"render", file("cut.dat"), file("a.png")}, ExitFailed, "cut.dat is damaged: section"},
        {{"render", sampleMap(), file("b.png"), "--compare", file("cut.dat")}, ExitFailed, "cut.dat is damaged"},
        {{"render", file("missing.dat"), file("c.png")}, ExitFailed, "missing.dat"},
        {{"render", sampleMap(), file("no-folder/d.png")}, ExitFailed, "cannot write"},
        {{"render", sampleMap(), file("e.png"), "--scale", "0"}, ExitUsage, "--scale"},
        {{"render", sampleMap(), file("f.png"), "--scale", "25"}, ExitUsage, "--scale"},
        {{"render", sampleMap()}, ExitUsage, "picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        EXPECT_EQ(cli(c.args), c.exit);
        EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
    }
    for (const char* name : {"a.png", "b.png", "c.png", "e.png", "f.png"})
        EXPECT_FALSE(std::filesystem::exists(file(name))) << name;
}

TEST_F(RenderVerb, ARunDrawsItsChangesWithPicture)
{
    ASSERT_EQ(cli({"run", "sylvanwright", sampleMap(), file("woods.dat"), "--seed", "3", "--add", "--hazardous",
                   "--picture", file("woods.png"), "--scale", "2", "--json"}),
              ExitDone)
        << err.str();
    const render::MapComparison comparison =
        render::compareMaps(render::ReadMapLayers(sampleMap()), render::ReadMapLayers(file("woods.dat")));
    ASSERT_GT(comparison.changedHexes, 0);
    EXPECT_NE(out.str().find("\"picture\":{\"file\":"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("\"hexesChanged\":" + std::to_string(comparison.changedHexes) + ","), std::string::npos);
    EXPECT_NE(out.str().find("\"trees added\":" +
                             std::to_string(comparison.changeCounts[static_cast<size_t>(render::Change::TreesAdded)])),
              std::string::npos)
        << out.str();
    EXPECT_TRUE(PngImage(file("woods.png")).valid());

    // The map is written even when the picture cannot be; the run says so.
    EXPECT_EQ(cli({"run", "daubster", sampleMap(), file("mud.dat"), "--seed", "3", "--picture", file("none/mud.png")}),
              ExitFailed);
    EXPECT_TRUE(std::filesystem::exists(file("mud.dat")));
    EXPECT_NE(err.str().find("the map was written, but not the picture: cannot write"), std::string::npos) << err.str();
    // No picture of a run that failed.
    EXPECT_EQ(cli({"run", "daubster", file("missing.dat"), file("x.dat"), "--picture", file("x.png")}), ExitFailed);
    EXPECT_FALSE(std::filesystem::exists(file("x.png")));
}

} // namespace
} // namespace rutmire::cli
