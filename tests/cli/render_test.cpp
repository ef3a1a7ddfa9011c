/*
 * Runs the render and run verbs through the CLI fixture and checks the pictures, messages and exit
 * codes they give. Expected colours and counts are not stored here: the tests read the same map
 * files again with the render library's own layer, look and comparison functions and hold the
 * decoded PNG and the printed text against those. The picture tests therefore catch a verb that
 * draws or reports something other than what the library says, not a change in the library's
 * colours. The remaining tests cover refusals, where the exit code, the message and the files left
 * on disk must all agree.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstring>
#include <map>
#include <memory>

#include "cli_runner.h"
#include "changes/map_comparison.h"
#include "changes/map_layers.h"
#include "mapfile/title_file.h"
#include "platform/paths.h"
#include "render/hex_geometry.h"
#include "render/hex_look.h"
#include "render/picture.h"

namespace rutmire::cli {
namespace {

using testing::bytesOf;
using testing::CliRunner;
using testing::sampleMap;

// A PNG file read back with Cairo.
class PngImage {
public:
    // Cairo reports a file it cannot read through the status of the surface it returns, not
    // through a null pointer, so valid() must be asked before any pixel is read, and the
    // destructor can release the surface in either case.
    explicit PngImage(const std::string& file) : m_surface(cairo_image_surface_create_from_png(file.c_str())) {}
    ~PngImage() { cairo_surface_destroy(m_surface); }
    bool valid() const { return cairo_surface_status(m_surface) == CAIRO_STATUS_SUCCESS; }
    int width() const { return cairo_image_surface_get_width(m_surface); }
    // The colour of the pixel that contains the point. Coordinates are truncated to whole pixels
    // and not checked against the picture's size, so the point must lie inside it.
    render::Rgb at(render::Point point) const
    {
        const unsigned char* data = cairo_image_surface_get_data(m_surface);
        const int stride = cairo_image_surface_get_stride(m_surface);
        uint32_t word = 0;
        // Rows are stride bytes apart, which may be more than four times the width. With a stride
        // of 2880, the point (5.9, 10.7) reads the four bytes at 10 * 2880 + 4 * 5 = 28820.
        // Copying them into a word avoids reading through a cast pointer.
        std::memcpy(&word, data + static_cast<int>(point.y) * stride + 4 * static_cast<int>(point.x), sizeof word);
        // Cairo keeps a pixel as one 32-bit word in the machine's byte order, with red above green
        // above blue, so shifting the word works on any byte order. 0xFF336699 gives 0x33, 0x66,
        // 0x99; the top byte is dropped.
        return render::Rgb{static_cast<uint8_t>(word >> 16), static_cast<uint8_t>(word >> 8),
                           static_cast<uint8_t>(word)};
    }

private:
    cairo_surface_t* m_surface;
};

using RenderVerb = CliRunner;

// Compares pixels at hex centres with the colours the map's layers call for, so a shifted grid, a
// wrong scale or swapped colour channels would show up as mismatches.
TEST_F(RenderVerb, DrawsAMapAsItsHexesAre)
{
    ASSERT_EQ(cli({"render", sampleMap(), file("sample.png"), "--scale", "3"}), ExitDone) << err.str();
    EXPECT_NE(out.str().find("sample.png"), std::string::npos) << out.str();
    const PngImage png(file("sample.png"));
    ASSERT_TRUE(png.valid());
    // A lower bound of 720 pixels: it shows that --scale took effect without fixing the exact
    // width of the picture.
    EXPECT_GE(png.width(), 240 * 3);
    const render::MapLayers map = render::ReadMapLayers(sampleMap());
    int wrong = 0;
    // Every seventh hex is sampled, which still spreads the checks over the whole map. Mismatches
    // are counted and asserted once, so a broken picture gives one failure instead of thousands.
    for (hexgrid::HexIndex hex = 0; hex < hexgrid::HexCount; hex += 7) {
        const render::HexLook look = render::lookOf(map, hex);
        // A mark covers the centre of its hex.
        const render::Rgb expected =
            look.mark == render::Mark::None ? render::fillColour(look) : render::markColour(look.mark);
        // The scale given to hexCentre must be the one given to --scale above, or the samples
        // would fall on other hexes. The comparison adds 1 for a mismatch and 0 for a match.
        wrong += png.at(render::hexCentre(hex, 3)) != expected;
    }
    EXPECT_EQ(wrong, 0);
}

// Takes a run's output through the compare picture and checks three things against one comparison
// made here: the printed counts, the colours of the hexes, and the result for two equal maps.
TEST_F(RenderVerb, ComparesARunsOutputWithItsInput)
{
    ASSERT_EQ(cli({"run", "daubster", sampleMap(), file("out.dat"), "--seed", "7", "--chance", "20"}), ExitDone);
    // The map to draw comes first and the earlier one follows --compare, so the run's output is
    // drawn and its input is the base.
    ASSERT_EQ(cli({"render", file("out.dat"), file("changes.png"), "--compare", sampleMap(), "--scale", "2"}), ExitDone)
        << err.str();
    const render::MapLayers after = render::ReadMapLayers(file("out.dat"));
    // The order matters: the earlier map is the first argument and the later one the second.
    // Swapped, the mud would count as lost instead of gained.
    const render::MapComparison comparison = render::compareMaps(render::ReadMapLayers(sampleMap()), after);
    // Guards against an empty success: without enough changed hexes the checks below would hold
    // for a picture that marks next to nothing.
    ASSERT_GT(comparison.changedHexes, 100);
    // Daubster only adds mud here, and each hex it changed is counted once.
    EXPECT_EQ(comparison.markedCounts[static_cast<size_t>(render::Change::MudGained)], comparison.changedHexes);
    // All three numbers in the text are the same because mud is the sole change. For 150 changed
    // hexes the text must hold "hexes that differ: 150", then "gained mud: 150 (150 marked)".
    const std::string n = std::to_string(comparison.changedHexes);
    EXPECT_NE(out.str().find("hexes that differ: " + n + "\n  gained mud: " + n + " (" + n + " marked)\n"),
              std::string::npos)
        << out.str();

    const PngImage png(file("changes.png"));
    ASSERT_TRUE(png.valid());
    int wrong = 0;
    // No hex is skipped here, since a step could pass over changed ones. Unchanged hexes are
    // checked too, as comparisonColour gives the expected colour for both kinds.
    for (hexgrid::HexIndex hex = 0; hex < hexgrid::HexCount; ++hex)
        wrong += png.at(render::hexCentre(hex, 2)) != render::comparisonColour(after, comparison, hex);
    EXPECT_EQ(wrong, 0);

    // A map compared with itself is no error: the picture is still drawn, the verb succeeds and
    // reports zero.
    ASSERT_EQ(cli({"render", sampleMap(), file("same.png"), "--compare", sampleMap()}), ExitDone);
    EXPECT_NE(out.str().find("hexes that differ: 0\n"), std::string::npos) << out.str();
}

// Separates the two kinds of refusal: a bad file or an unwritable place gives ExitFailed, while a
// scale out of range or a missing argument gives ExitUsage.
TEST_F(RenderVerb, RefusesWhatItCannotDraw)
{
    const std::vector<uint8_t> sample = bytesOf(sampleMap());
    testing::writeBytes(file("cut.dat"), sample, 120000);
    struct Case {
        std::vector<std::string> args;
        int exit;
        std::string says;
    };
    // The damaged map is tried both as the map to draw and as the one to compare with, since
    // either must stop the verb. The scales 0 and 25 are refused as too small and too large.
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
    // d.png is not looked for because its folder does not exist, and the last case names no
    // picture at all.
    for (const char* name : {"a.png", "b.png", "c.png", "e.png", "f.png"})
        EXPECT_FALSE(std::filesystem::exists(file(name))) << name;
}

// Covers --picture on a run: the figures in its JSON report, a picture that fails after the map
// was written, and a run that fails before there is anything to draw.
TEST_F(RenderVerb, ARunDrawsItsChangesWithPicture)
{
    ASSERT_EQ(cli({"run", "sylvanwright", sampleMap(), file("woods.dat"), "--seed", "3", "--add", "--hazardous",
                   "--picture", file("woods.png"), "--scale", "2", "--json"}),
              ExitDone)
        << err.str();
    // Counted afresh from the two files on disk, so the report is checked against what the run
    // wrote and not against its own figures.
    const render::MapComparison comparison =
        render::compareMaps(render::ReadMapLayers(sampleMap()), render::ReadMapLayers(file("woods.dat")));
    ASSERT_GT(comparison.changedHexes, 0);
    EXPECT_NE(out.str().find("\"picture\":{\"file\":"), std::string::npos) << out.str();
    // The comma after the number is part of the search: without it an expected 12 would also be
    // found in 123.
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

// A picture is written over nothing the command reads or writes: not the
// maps, not their title files, whatever name leads there (a hard or a
// symbolic link, letter case where the file system ignores it); and over an
// existing picture only with --force. Each refusal comes before anything is
// written, a run's map included.
TEST_F(RenderVerb, APictureNeverReplacesAMapATitleFileOrAnotherPictureUnasked)
{
    const std::filesystem::path sample = sampleMap();
    // The test works on copies in its own folder, as many of the commands below use --force and
    // must have no way to reach the shared sample map.
    std::filesystem::copy_file(sample, file("in.dat"));
    std::filesystem::copy_file(mapfile::TitleFileName(sample.string()), file("in.cmt"));
    std::filesystem::copy_file(sample, file("before.dat"));
    std::filesystem::copy_file(mapfile::TitleFileName(sample.string()), file("before.cmt"));
    std::filesystem::copy_file(sample, file("Map.png")); // a map, whatever its name says
    // Not a PNG at all: a file of that name is protected because it exists, whatever it contains.
    testing::writeBytes(file("old.png"), {'o', 'l', 'd'}, 3);
    std::filesystem::create_directory(file("folder.png"));
    // The links end in .png so that they pass the check of the name and reach the check of which
    // file the name leads to.
    std::filesystem::create_hard_link(file("in.dat"), file("in-link.png"));
    std::filesystem::create_hard_link(file("in.cmt"), file("title-link.png"));
    std::filesystem::create_hard_link(file("before.dat"), file("before-link.png"));
    std::filesystem::create_hard_link(file("before.cmt"), file("before-title-link.png"));
    // Leads to the title file a run of out5.dat is about to write.
    std::filesystem::create_symlink(file("out5.cmt"), file("out-title-link.png"));
    std::filesystem::create_symlink(file("in.dat"), file("in-symlink.png"));
    // Files whose bytes are recorded now and compared after every case, so damage is reported
    // under the case that did it and not at the end.
    const std::vector<std::string> kept{"in.dat", "in.cmt", "before.dat", "before.cmt", "Map.png", "old.png"};
    std::map<std::string, std::vector<uint8_t>> bytesBefore;
    for (const std::string& name : kept)
        bytesBefore[name] = bytesOf(file(name));

    // Where letter case is ignored, MAP.PNG is the map Map.png itself and must be refused;
    // elsewhere it is a new file and the picture is drawn. That case passes no --force, yet
    // expects the message about the map, so that check has to come before the one for an existing
    // picture.
    const int caseFolded = platform::FileSystemIgnoresCase ? ExitFailed : ExitDone;
    // A run from in.dat with a fixed seed; output and picture are names within the test's folder,
    // and further options go at the end.
    auto run = [&](const std::string& output, const std::string& picture, std::vector<std::string> more = {}) {
        std::vector<std::string> args{"run",    "daubster", file("in.dat"), file(output),
                                      "--seed", "1",        "--picture",    file(picture)};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    auto draw = [&](const std::string& picture, std::vector<std::string> more = {}) {
        std::vector<std::string> args{"render", file("in.dat"), file(picture)};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    const std::vector<std::string> compare{"--compare", file("before.dat")};
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int exit;
        std::string says;       // on stderr
        std::string notWritten; // a run's output that must not appear
    };
    // The cases for protected files pass --force wherever the picture's name already exists as a
    // link, so the refusal cannot come from the check for an existing picture. For new.png neither
    // the output nor the picture exists yet, so the clash must be found from the names alone.
    const Case cases[] = {
        // Names that are no PNG picture: usage errors, before anything else.
        {"run: the input as picture", run("out1.dat", "in.dat"), ExitUsage, "must be named *.png", "out1.dat"},
        {"run: the output as picture", run("out1.dat", "out1.dat"), ExitUsage, "must be named *.png", "out1.dat"},
        {"run: the input's title file", run("out1.dat", "in.cmt"), ExitUsage, "must be named *.png", "out1.dat"},
        {"run: no extension", run("out1.dat", "picture"), ExitUsage, "must be named *.png", "out1.dat"},
        {"render: the map as picture", draw("in.dat"), ExitUsage, "must be named *.png", ""},
        {"render: the earlier map", draw("before.dat", compare), ExitUsage, "must be named *.png", ""},
        {"render: .png inside the name", draw("in.png.dat"), ExitUsage, "must be named *.png", ""},
        // Names of files the command reads or writes.
        {"run: a map named .png as input and picture",
         {"run", "daubster", file("Map.png"), file("out2.dat"), "--seed", "1", "--picture", file("Map.png"), "--force"},
         ExitFailed,
         "would replace the input map",
         "out2.dat"},
        {"run: the output named .png", run("new.png", "new.png", {"--force"}), ExitFailed,
         "would replace the output map", "new.png"},
        {"run: a hard link to the input", run("out3.dat", "in-link.png", {"--force"}), ExitFailed,
         "would replace the input map", "out3.dat"},
        {"run: a symbolic link to the input", run("out3.dat", "in-symlink.png", {"--force"}), ExitFailed,
         "would replace the input map", "out3.dat"},
        {"run: a link to the input's title file", run("out4.dat", "title-link.png", {"--force"}), ExitFailed,
         "would replace the title file of the input", "out4.dat"},
        {"run: a link to the output's title file", run("out5.dat", "out-title-link.png", {"--force"}), ExitFailed,
         "would replace the title file of the output", "out5.dat"},
        {"render: the map named .png",
         {"render", file("Map.png"), file("Map.png"), "--force"},
         ExitFailed,
         "would replace the map",
         ""},
        {"render: a hard link to the map", draw("in-link.png", {"--force"}), ExitFailed, "would replace the map", ""},
        {"render: a link to the map's title file", draw("title-link.png", {"--force"}), ExitFailed,
         "would replace the title file of the map", ""},
        {"render: a link to the earlier map", draw("before-link.png", {"--compare", file("before.dat"), "--force"}),
         ExitFailed, "would replace the earlier map", ""},
        {"render: a link to the earlier map's title file",
         draw("before-title-link.png", {"--compare", file("before.dat"), "--force"}), ExitFailed,
         "would replace the title file of the earlier map", ""},
        {"render: another case of the map's name",
         {"render", file("Map.png"), file("MAP.PNG")},
         caseFolded,
         platform::FileSystemIgnoresCase ? "would replace the map" : "",
         ""},
        // Existing pictures and folders.
        {"run: an existing picture", run("out6.dat", "old.png"), ExitFailed,
         "the picture " + file("old.png") + " already exists; use --force to replace it", "out6.dat"},
        {"render: an existing picture", draw("old.png"), ExitFailed, "already exists; use --force", ""},
        {"render: a folder", draw("folder.png", {"--force"}), ExitFailed, "is a folder, not a file", ""},
        {"run: a folder", run("out7.dat", "folder.png", {"--force"}), ExitFailed, "is a folder, not a file",
         "out7.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cli(c.args), c.exit) << err.str();
        EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
        // Checked after refusals and successes alike, since a command may report an error and
        // still have written through a link.
        for (const std::string& name : kept)
            EXPECT_EQ(bytesOf(file(name)), bytesBefore[name]) << name << " was written";
        if (!c.notWritten.empty()) {
            EXPECT_FALSE(std::filesystem::exists(file(c.notWritten))) << "the run started";
        }
    }
    // The folder is still a folder, and nothing was created through the symbolic link whose target
    // did not exist.
    EXPECT_TRUE(std::filesystem::is_directory(file("folder.png")));
    EXPECT_FALSE(std::filesystem::exists(file("out5.cmt")));

    // With --force an existing picture is replaced, and a name in capitals is
    // a PNG name too.
    ASSERT_EQ(cli(run("out8.dat", "old.png", {"--force"})), ExitDone) << err.str();
    EXPECT_TRUE(PngImage(file("old.png")).valid());
    ASSERT_EQ(cli(draw("old.png", {"--force", "--compare", file("before.dat")})), ExitDone) << err.str();
    EXPECT_TRUE(PngImage(file("old.png")).valid());
    ASSERT_EQ(cli(draw("UPPER.PNG")), ExitDone) << err.str();
    EXPECT_TRUE(PngImage(file("UPPER.PNG")).valid());
    // old.png is left out here because the commands above replaced it on purpose.
    for (const std::string name : {"in.dat", "in.cmt", "before.dat", "before.cmt"})
        EXPECT_EQ(bytesOf(file(name)), bytesBefore[name]) << name;
}

// The picture is written beside its name under a temporary name of its own
// and renamed over it: no temporary file is left, whether or not it worked.
TEST_F(RenderVerb, APictureLeavesNoTemporaryFile)
{
    // Three ways to end are tried: a new picture, one that replaces an existing file, and a
    // failure while reading the map.
    ASSERT_EQ(cli({"render", sampleMap(), file("a.png")}), ExitDone) << err.str();
    ASSERT_EQ(cli({"render", sampleMap(), file("a.png"), "--force", "--scale", "2"}), ExitDone) << err.str();
    ASSERT_EQ(cli({"render", file("missing.dat"), file("b.png")}), ExitFailed);
    EXPECT_NE(err.str().find("cannot open " + file("missing.dat") + ": "), std::string::npos) << err.str();
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // The order in which a directory is listed is unspecified, but with a single expected name no
    // sorting is needed. Any other file in the folder, b.png included, makes the lists differ.
    EXPECT_EQ(names, std::vector<std::string>{"a.png"});
}

} // namespace
} // namespace rutmire::cli
