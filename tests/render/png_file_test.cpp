// PNG files of pictures: written whole under a name of their own, or not at all.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "render_fixture.h"
#include "render/picture.h"

namespace rutmire::render {
namespace {

using testing::asString;
using testing::TempFolder;

// Saves one picture over an old file, then into a missing folder, then onto a file it may not
// replace, and looks at the disk after each attempt. The steps share one temporary folder, so the
// entry counts build on each other: one file after the first two steps, two once theirs.png is
// there.
TEST(PngFile, IsWrittenWholeOrNotAtAll)
{
    TempFolder folder;
    const Picture picture = drawMap(MapLayers(), PictureOptions{1, "empty"});
    const std::filesystem::path file = folder.file("map.png");
    // The unnamed stream closes at the end of this statement, so the old text is on disk before
    // savePng runs.
    std::ofstream(file) << "old";
    savePng(picture, file);
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(bytes, asString(picture.pngBytes()));
    EXPECT_EQ(folder.entries(), 1u) << "no temporary file is left behind";

    try {
        savePng(picture, folder.file("no-such-folder") / "map.png");
        // FAIL returns from the test instead of throwing, so the catch below does not swallow it.
        FAIL() << "a picture was written into a missing folder";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("cannot write"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("map.png: " + std::string(std::strerror(ENOENT))), std::string::npos)
            << e.what();
    }
    EXPECT_EQ(folder.entries(), 1u);

    // Without consent a file there is kept, though it was not there when the
    // caller looked.
    std::ofstream(folder.file("theirs.png")) << "theirs";
    try {
        savePng(picture, folder.file("theirs.png"), false);
        FAIL() << "a picture replaced a file without consent";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("already exists"), std::string::npos) << e.what();
    }
    std::ifstream theirs(folder.file("theirs.png"));
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(theirs)), std::istreambuf_iterator<char>()), "theirs");
    EXPECT_EQ(folder.entries(), 2u) << "no temporary file is left behind";
}

} // namespace
} // namespace rutmire::render
