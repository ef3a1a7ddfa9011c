// The packer against the container's unpacker, and the hand-made file builder
// against the container's reader.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "hexgrid/random_source.h"
#include "mapfile/container.h"
#include "mapfile/scenario.h"
#include "mapfile/section_types.h"
#include "mapgen/map_generator.h"
#include "support/file_bytes.h"
#include "support/temp_folder.h"

namespace rutmire::mapgen {
namespace {

using Bytes = std::vector<uint8_t>;

// The parentheses matter: they ask for count copies of value, while braces would build a two-byte
// list holding count and value.
Bytes repeated(size_t count, uint8_t value) { return Bytes(count, value); }

// Neighbouring bytes differ by 7 modulo 256 (1, 8, 15, and at i = 37 the value 260 wraps to 4), so
// no two in a row are equal and the packer finds nothing to repeat. That makes it a purely literal
// payload of any length.
Bytes ascending(size_t count)
{
    Bytes bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + 1);
    return bytes;
}

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Unpacks with the container's own decoder; fails the test on damaged packing.
Bytes unpack(const Bytes& packed)
{
    // The unpacked length is known only once the decoder returns, so it gets the largest buffer it
    // may fill and the result is cut to size afterwards.
    Bytes out(mapfile::BufferSize);
    std::string fault;
    const int32_t produced = mapfile::UnpackRuns(packed.data(), static_cast<int32_t>(packed.size()), out.data(),
                                                 mapfile::BufferSize, &fault);
    EXPECT_GE(produced, 0) << fault;
    // EXPECT_GE records a failure but does not stop, so a negative result still reaches this line.
    // Without the clamp to 0 the cast would turn it into an enormous size.
    out.resize(static_cast<size_t>(std::max(produced, 0)));
    return out;
}

TEST(PackRuns, GivesTheGroupsOfTheScheme)
{
    struct Case {
        const char* name;
        Bytes payload;
        Bytes packed;
    };
    // A literal group is a count followed by that many bytes; a repeat is 0x80 plus the count,
    // followed by the one value. So four 0xFF bytes become 0x84, 0xFF. A count of 0 in the low
    // seven bits means 256, which is why 257 equal bytes need a second group, a literal of one.
    const Case cases[] = {
        {"three literals", {0x41, 0x42, 0x43}, {0x03, 0x41, 0x42, 0x43}},
        {"a run of three", {0x5A, 0x5A, 0x5A}, {0x83, 0x5A}},
        {"a run of two stays literal", {0x5A, 0x5A}, {0x02, 0x5A, 0x5A}},
        {"literal then run", {0x01, 0x02, 0xFF, 0xFF, 0xFF, 0xFF}, {0x02, 0x01, 0x02, 0x84, 0xFF}},
        {"run of 127", repeated(127, 7), {0xFF, 7}},
        {"run of 256 is control 128", repeated(256, 0x5A), {0x80, 0x5A}},
        {"run of 257", repeated(257, 0x5A), {0x80, 0x5A, 0x01, 0x5A}},
        {"literal of 256 is control 0", ascending(256), concat({{0x00}, ascending(256)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PackRuns(c.payload), c.packed);
    }
    // Nothing to pack gives no groups at all, not a group with count 0, which would mean 256.
    EXPECT_TRUE(PackRuns({}).empty());
}

TEST(PackRuns, RoundTripsThroughUnpackRuns)
{
    hexgrid::RandomSource random(99);
    // The lengths lie on both sides of 127, 128 and 256, where a group reaches its limit and the
    // packer must go on in another one. The exact split is left open here; only the bytes after
    // unpacking count.
    std::vector<std::pair<std::string, Bytes>> payloads{
        {"one byte", {0x42}},
        {"literal of 127", ascending(127)},
        {"literal of 128", ascending(128)},
        {"literal of 255", ascending(255)},
        {"literal of 257", ascending(257)},
        {"literal of 600", ascending(600)},
        {"run of 128", repeated(128, 0)},
        {"run of 255", repeated(255, 0xFF)},
        {"run of 513", repeated(513, 3)},
        {"runs and literals", concat({ascending(300), repeated(5, 9), ascending(2), repeated(700, 0), {1, 1, 2, 2}})},
        {"attribute layer", blankAttributeLayer()},
        {"image layer", blankImageLayer()},
    };
    for (int length : {1, 2, 3, 100, 4096, 65537}) {
        Bytes noise(static_cast<size_t>(length));
        // Few distinct values, so that short runs of every length occur.
        for (uint8_t& b : noise)
            b = static_cast<uint8_t>(random.RandomInt(3));
        payloads.emplace_back("noise of " + std::to_string(length), noise);
    }
    for (const auto& [name, payload] : payloads) {
        SCOPED_TRACE(name);
        EXPECT_EQ(unpack(PackRuns(payload)), payload);
    }
}

// Each repeat group takes two bytes, so the layer packs to 3750 bytes. Any run cut short of 256
// would need more groups and miss this size.
TEST(PackRuns, PacksABlankLayerSmall)
{
    // 480000 zero bytes are 1875 repeats of 256.
    EXPECT_EQ(PackRuns(blankAttributeLayer()).size(), 2u * 1875u);
}

TEST(MapBuilder, WritesHeaderSectionsAndTrailingBytes)
{
    std::array<uint8_t, mapfile::FileHeaderSize> header{};
    // The values 100 to 119 are all different and none is zero, so a header left blank, shifted or
    // cut short shows up in the comparison.
    for (size_t i = 0; i < header.size(); ++i)
        header[i] = static_cast<uint8_t>(100 + i);
    // 50 bytes with both kinds of group in them: packed, the 40 equal bytes take two bytes and the
    // ten literals eleven.
    const Bytes payload = concat({repeated(40, 0x11), ascending(10)});
    MapBuilder builder;
    builder.setFileHeader(header);
    builder.addSection(2, payload);
    // Taken between two calls, the size is the offset at which the next section begins: 20 bytes
    // of file header, 12 of section header and 50 of payload make 82.
    const int64_t packedOffset = builder.size();
    builder.addSection(6, payload, 1);
    builder.addSection(29, payload, 2);
    // This section comes after those the reader goes through, because its length of -5 does not
    // describe its three bytes. The loop below stops in front of it and its fields are checked
    // straight from the file's bytes.
    builder.addRawSection(8, -5, 7, Bytes{1, 2, 3});
    builder.appendBytes(Bytes{9, 9});
    const Bytes& file = builder.bytes();

    EXPECT_EQ(Bytes(file.begin(), file.begin() + 20), Bytes(header.begin(), header.end()));
    EXPECT_EQ(packedOffset, 20 + 12 + static_cast<int64_t>(payload.size()));

    // The sections as the container reads them.
    std::istringstream in(std::string(file.begin(), file.end()));
    mapfile::MapReader reader(in);
    mapfile::SectionBuffers buffers;
    // The file header must be read first, so that the reader stands at the first section header.
    reader.readFileHeader(buffers.raw());
    struct Expected {
        int32_t type;
        uint32_t flag;
    };
    for (const Expected e : {Expected{2, 0}, Expected{6, 1}, Expected{29, 2}}) {
        SCOPED_TRACE(e.type);
        const mapfile::SectionHeader h = reader.readSectionHeader();
        EXPECT_EQ(h.sectionType, e.type);
        EXPECT_EQ(h.packingFlag, e.flag);
        // Only packing word 1 stores packed bytes. With 0 and 2 the payload goes in as it is, yet
        // all three must give back the same payload.
        if (e.flag == 1) {
            EXPECT_EQ(h.storedLength, static_cast<int32_t>(PackRuns(payload).size()));
        }
        // Reading the payload also moves the reader on to the next section header, so this cannot
        // be left out or moved after the next round's header.
        mapfile::ReadSectionPayload(reader, h, buffers);
        EXPECT_EQ(Bytes(buffers.payload(), buffers.payload() + buffers.payloadLength), payload);
    }
    // The raw section is stored exactly as given, damaged length and all.
    const int64_t rawOffset = reader.position();
    // A section header is three 32-bit words: the type at 0, the stored length at 4 and the
    // packing word at 8. The payload follows at 12.
    EXPECT_EQ(mapfile::readInt32(file.data() + rawOffset), 8);
    EXPECT_EQ(mapfile::readInt32(file.data() + rawOffset + 4), -5);
    EXPECT_EQ(mapfile::readInt32(file.data() + rawOffset + 8), 7);
    EXPECT_EQ(Bytes(file.begin() + rawOffset + 12, file.end()), (Bytes{1, 2, 3, 9, 9}));
}

TEST(MapBuilder, StartsWithTheDefaultHeader)
{
    const auto header = defaultFileHeader();
    EXPECT_EQ(MapBuilder().bytes(), Bytes(header.begin(), header.end()));
}

TEST(BlankLayers, HoldTheirLayoutsFilledAsAsked)
{
    const Bytes noImage = blankImageLayer();
    ASSERT_EQ(noImage.size(), static_cast<size_t>(mapfile::ImageLayerBytes));
    EXPECT_EQ(std::count(noImage.begin(), noImage.end(), 255), mapfile::ImageLayerBytes);

    Bytes page9 = blankImageLayer(mapfile::makeImageCode(9, 35));
    // An ASSERT, because the layer below reads straight from this buffer and a shorter one would
    // be read past its end.
    ASSERT_EQ(page9.size(), static_cast<size_t>(mapfile::ImageLayerBytes));
    mapfile::ImageLayer layer(page9.data());
    // Two neighbours at the start show a code written at the wrong stride; the far ones show a
    // fill that stops early.
    for (int hex : {0, 1, 12345, 23999}) {
        EXPECT_EQ(layer.page(hex), 9);
        EXPECT_EQ(layer.index(hex), 35);
    }

    const Bytes attributes = blankAttributeLayer();
    EXPECT_EQ(attributes.size(), static_cast<size_t>(mapfile::AttributeLayerBytes));
    EXPECT_EQ(std::count(attributes.begin(), attributes.end(), 0), mapfile::AttributeLayerBytes);

    const Bytes lists = blankImageListLayer();
    EXPECT_EQ(lists.size(), static_cast<size_t>(mapfile::ImageListLayerBytes));
    EXPECT_EQ(std::count(lists.begin(), lists.end(), 0), mapfile::ImageListLayerBytes);

    const Bytes codes = blankHexCodeLayer(47);
    EXPECT_EQ(codes.size(), static_cast<size_t>(mapfile::HexCodeLayerBytes));
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 47), mapfile::HexCodeLayerBytes);

    const Bytes scenario = scenarioSection(4, 300);
    ASSERT_EQ(scenario.size(), 300u);
    EXPECT_EQ(scenario[mapfile::WindDirectionOffset], 4);
    // 299 zeros in 300 bytes leave the wind direction as the only byte set.
    EXPECT_EQ(std::count(scenario.begin(), scenario.end(), 0), 299);
    EXPECT_EQ(scenarioSection().size(), static_cast<size_t>(mapfile::ScenarioMinBytes));
}

using rutmire::testing::readBytes;
using rutmire::testing::TempFolder;

// Both ways a test writes a hand-made or generated map.
struct FileWriter {
    const char* what;
    // A plain function pointer is enough, since the lambdas in the table capture nothing.
    void (*write)(const std::filesystem::path& path, const Bytes& bytes);
};
const FileWriter FileWriters[] = {
    {"MapBuilder::writeTo",
     [](const std::filesystem::path& path, const Bytes& bytes) {
         MapBuilder builder;
         builder.setFileHeader({});
         // The first FileHeaderSize bytes are dropped and the blank header stands in their place.
         // Callers must therefore pass at least that many bytes, and zeros there if they compare
         // the file with what they passed.
         builder.appendBytes(Bytes(bytes.begin() + mapfile::FileHeaderSize, bytes.end()));
         builder.writeTo(path);
     }},
    {"writeFileSafely", [](const std::filesystem::path& path, const Bytes& bytes) { writeFileSafely(path, bytes); }},
};

TEST(WritingFiles, TwoWritersAtOnceLeaveOneWholeFileAndNoTemporaryFile)
{
    // Each file starts with a blank header, as the builder's does here.
    const auto content = [](size_t size, uint8_t fill) {
        Bytes bytes(size, fill);
        std::fill_n(bytes.begin(), mapfile::FileHeaderSize, 0);
        return bytes;
    };
    // The old content is longer than both new ones and each has its own fill, so a file that was
    // cut, overlaid or mixed equals none of the three.
    const Bytes old = content(200000, 0xEE);
    const Bytes versions[] = {content(30000, 1), content(70000, 2)};
    for (const FileWriter& writer : FileWriters) {
        SCOPED_TRACE(writer.what);
        TempFolder folder;
        const std::filesystem::path path = folder.path() / "pzmap001.dat";
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(old.data()), static_cast<std::streamsize>(old.size()));
        std::atomic<int> ready{0};
        // Set to 2 before the threads exist, so the reading loop cannot take writers that have not
        // started for writers that have finished.
        std::atomic<int> writing{2};
        std::atomic<int> written{0};
        const auto writes = [&](const Bytes& bytes) {
            ++ready;
            // Each writer waits for the other, so that their 200 writes overlap instead of running
            // one after the other.
            while (ready < 2)
                std::this_thread::yield();
            for (int i = 0; i < 200; ++i) {
                // An exception that left the thread function would end the whole test program, so
                // it is caught here.
                try {
                    writer.write(path, bytes);
                    ++written;
                } catch (const std::runtime_error& e) {
#ifndef _WIN32
                    ADD_FAILURE() << e.what();
#endif
                    // Windows refuses to rename over a file that another
                    // thread holds open; that write then fails whole.
                }
            }
            --writing;
        };
        // std::thread copies its arguments unless they are wrapped, so cref passes the content by
        // reference. It and the captured locals outlive the threads because both are joined below.
        std::thread first(writes, std::cref(versions[0]));
        std::thread second(writes, std::cref(versions[1]));
        do {
            std::ifstream in(path, std::ios::binary);
            if (!in) {
#ifndef _WIN32
                ADD_FAILURE() << "the file was missing for a moment";
                break;
#else
                // Windows will not open a file while it is being renamed over.
                continue;
#endif
            }
            // The extra parentheses keep this from being read as the declaration of a function.
            const Bytes now((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            in.close();
            if (now != old && now != versions[0] && now != versions[1]) {
                ADD_FAILURE() << "a file of " << now.size() << " bytes that no writer wrote";
                break;
            }
#ifdef _WIN32
            // Looks that hold the file open less often, so that writes get through.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
#endif
        } while (writing > 0);
        // The loop above leaves by break, not by return, so that control always comes here:
        // destroying a thread that was not joined ends the program.
        first.join();
        second.join();
        // Not all 400 writes need to succeed, as Windows may refuse some, but one must, or the
        // checks on the final content would say nothing about the writer.
        EXPECT_GT(written, 0);
        const Bytes last = readBytes(path);
        EXPECT_TRUE(last == versions[0] || last == versions[1]);
        EXPECT_EQ(folder.listing(), std::vector<std::string>{"pzmap001.dat"}) << "no temporary file is left";
    }
}

TEST(WritingFiles, AFailedWriteNamesThePathAndLeavesNothing)
{
    TempFolder folder;
    const std::filesystem::path path = folder.path() / "no-such-folder" / "pzmap001.dat";
    for (const FileWriter& writer : FileWriters) {
        SCOPED_TRACE(writer.what);
        try {
            // Long enough for the MapBuilder writer, which skips a header's length of bytes.
            writer.write(path, Bytes(mapfile::FileHeaderSize + 10, 0));
            ADD_FAILURE() << "the write should have failed";
        } catch (const std::runtime_error& e) {
            // With a start position of 0, rfind matches only at the beginning, so this checks the
            // prefix and leaves the system's cause after it open.
            EXPECT_EQ(std::string(e.what()).rfind("cannot write " + path.string() + ": ", 0), 0u) << e.what();
        }
        // The missing folder must not have been created either.
        EXPECT_TRUE(folder.listing().empty());
    }
}

} // namespace
} // namespace rutmire::mapgen
