/*
 * Checks how a map's bytes become a MapLayers, read either from a stream in memory or from a file
 * on disk. The stream tests build map bytes, read them back and compare entries hex by hex,
 * including short, repeated and absent sections. The file tests put a truncated map, a folder or a
 * pipe in a temporary folder and check the exception and its text.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include "changes/map_layers.h"
#include "mapfile/container.h"
#include "mapgen/map_generator.h"
#include "platform/files.h"
#include "support/map_draft.h"
#include "support/temp_folder.h"

namespace rutmire::changes {
namespace {

using rutmire::testing::asString;
using rutmire::testing::TempFolder;

TEST(MapLayers, ReadsEveryPerHexSectionOfAGeneratedMapPackedOrNot)
{
    mapgen::MapGenOptions options;
    options.seed = 12;
    options.climate = mapgen::Climate::Winter;
    const mapgen::GeneratedMap generated = mapgen::GenerateMapSections(options);
    std::istringstream in(asString(generated.fileBytes()));
    const MapLayers map = ReadMapLayers(in);
    for (const int32_t type : PerHexSectionTypes) {
        SCOPED_TRACE(type);
        ASSERT_TRUE(map.hasSection(type));
        const std::vector<uint8_t>& payload = generated.find(type)->payload;
        // Hex 1 shows a wrong entry size that hex 0 would hide, and 23999 is the last hex. A
        // 20-byte record at hex 4321 is compared from payload byte 86420.
        for (const int hex : {0, 1, 4321, 23999}) {
            const auto entry = map.entry(type, hex);
            const size_t size = static_cast<size_t>(entryBytes(type));
            ASSERT_EQ(entry.size(), size);
            EXPECT_TRUE(std::equal(entry.begin(), entry.end(), payload.begin() + static_cast<ptrdiff_t>(size * hex)));
        }
    }
}

TEST(MapLayers, KeepsTheFirstSectionOfATypeAndFillsWhatIsMissing)
{
    mapgen::MapBuilder builder;
    // Ten bytes at two per code fill hexes 0 to 4, so hex 5 must read as NoImage and not as the
    // second base layer's code. The record section is 30 bytes too long, yet its last record must
    // still be read.
    builder
        .addSection(2, std::vector<uint8_t>(10, 7))                            // five hexes of base codes
        .addSection(2, mapgen::blankImageLayer(mapfile::makeImageCode(10, 0))) // a second base layer: ignored
        .addSection(8, std::vector<uint8_t>(mapfile::AttributeLayerBytes + 30, 0x11), 1)
        .addSection(40, std::vector<uint8_t>(50, 3));
    std::istringstream in(asString(builder.bytes()));
    const MapLayers map = ReadMapLayers(in);
    EXPECT_EQ(map.imageCode(2, 4), (mapfile::ImageCode{7, 7}));
    EXPECT_EQ(map.imageCode(2, 5), mapfile::NoImage);
    EXPECT_EQ(map.imageCode(6, 0), mapfile::NoImage);
    EXPECT_FALSE(map.hasSection(6));
    EXPECT_EQ(map.record(23999).byte(19), 0x11);
    // Absent hex codes and image lists read as zero, whereas absent image layers read as NoImage.
    EXPECT_EQ(map.hexCode(100), 0);
    EXPECT_EQ(map.entry(28, 3)[0], 0);
}

TEST(MapLayers, ADamagedMapIsReportedWithItsFileName)
{
    TempFolder folder;
    const std::vector<uint8_t> map = mapgen::GenerateMap(mapgen::MapGenOptions{});
    {
        // The inner block closes the stream, so the 90000 bytes are on disk before the map is
        // read.
        std::ofstream out(folder.file("cut.dat"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(map.data()), 90000);
    }
    try {
        ReadMapLayers(folder.file("cut.dat"));
        FAIL() << "a map cut short was read";
    } catch (const mapfile::MapFileError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("cut.dat is damaged: section "), std::string::npos) << message;
        EXPECT_NE(message.find("offset"), std::string::npos) << message;
    }
    EXPECT_THROW(ReadMapLayers(folder.file("missing.dat")), std::runtime_error);
    std::filesystem::create_directory(folder.file("maps.dat"));
    EXPECT_THROW(ReadMapLayers(folder.file("maps.dat")), std::runtime_error);
}

// Only a regular file is read as a map, and the refusal names the cause; a
// pipe is refused at once rather than waited on for a writer.
TEST(MapLayers, WhatIsNoRegularFileIsRefusedWithItsCause)
{
    TempFolder folder;
    std::filesystem::create_directory(folder.file("maps.dat"));
    struct Case {
        const char* what;
        std::filesystem::path file;
        std::string says;
    };
    std::vector<Case> cases{
        {"missing", folder.file("missing.dat"), std::strerror(ENOENT)},
        {"a folder", folder.file("maps.dat"), platform::FolderCause},
    };
#if !defined(_WIN32)
    // Nothing opens this pipe for writing, so a plain blocking open for reading would hang the
    // test here.
    ASSERT_EQ(::mkfifo(folder.file("pipe.dat").c_str(), 0600), 0);
    cases.push_back({"a pipe", folder.file("pipe.dat"), platform::NotRegularCause});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            ReadMapLayers(c.file);
            // Unlike FAIL, this does not return from the test, so the remaining cases still run.
            ADD_FAILURE() << "read";
        } catch (const std::runtime_error& e) {
            // The whole message is compared, so path, separator and cause must all match.
            EXPECT_EQ(std::string(e.what()), "cannot open " + c.file.string() + ": " + c.says);
        }
    }
}

} // namespace
} // namespace rutmire::changes
