// Our own map files: a run-length packer, a builder for small hand-made test
// maps (damaged ones included), blank per-hex layers, and a generator of
// full-size 240 x 100 maps of every climate from a seed. Nothing in the system
// packs; only this tool does, to make fixtures that look like the game's.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mapfile/climate.h"
#include "mapfile/container.h"
#include "mapfile/image_code.h"

namespace rutmire::mapgen {

// ---- Packing ---------------------------------------------------------------

// Packs `payload` with the container's run-length scheme: control 1..127 a
// literal of that many bytes, 0 a literal of 256, 129..255 a repeat of the
// next byte c - 128 times, 128 a repeat of 256. Runs of three or more equal
// bytes become repeats. mapfile::UnpackRuns gives `payload` back; an empty
// payload packs to no bytes at all (which the reader rejects as packed).
std::vector<uint8_t> PackRuns(std::span<const uint8_t> payload);

// ---- Hand-made files ---------------------------------------------------------

// The 20 header bytes the builder and the generator write unless told
// otherwise. The system copies them without looking at them.
std::array<uint8_t, mapfile::FileHeaderSize> defaultFileHeader();

// Assembles a map file in memory: the file header, then sections in the order
// they are added, then any trailing bytes.
class MapBuilder {
public:
    MapBuilder();

    // Replaces the 20-byte file header.
    MapBuilder& setFileHeader(const std::array<uint8_t, mapfile::FileHeaderSize>& header);

    // A well-formed section. With bit 0 of `packingFlag` set the payload is
    // stored packed; the other bits are stored as given (2 is read as unpacked).
    MapBuilder& addSection(int32_t sectionType, std::vector<uint8_t> payload, uint32_t packingFlag = 0);

    // A section header with exactly the given fields, followed by `bytes` as
    // they stand, whether or not they agree with `storedLength`: for damaged
    // files (negative lengths, lengths past the end, broken packing).
    MapBuilder& addRawSection(int32_t sectionType, int32_t storedLength, uint32_t packingFlag,
                              std::span<const uint8_t> bytes);

    // Bytes after the last section: 1..10 of them are never read, 11 or more
    // are read as a (damaged) section.
    MapBuilder& appendBytes(std::span<const uint8_t> bytes);

    // File offset at which the next section's header will start.
    int64_t size() const { return static_cast<int64_t>(m_bytes.size()); }
    const std::vector<uint8_t>& bytes() const { return m_bytes; }

    // Writes the file as writeFileSafely does.
    void writeTo(const std::filesystem::path& path) const;

private:
    std::vector<uint8_t> m_bytes;
};

// ---- Blank per-hex layers (24000 hexes, hex index order) ---------------------

// An image layer (section types 2 to 7) with every hex holding `code`.
std::vector<uint8_t> blankImageLayer(mapfile::ImageCode code = mapfile::NoImage);
// 24000 attribute records of 20 zero bytes: every hex clear, elevation 0.
std::vector<uint8_t> blankAttributeLayer();
// 24000 image lists with a count of 0.
std::vector<uint8_t> blankImageListLayer();
// 24000 hex codes, each `code`.
std::vector<uint8_t> blankHexCodeLayer(uint8_t code = 0);
// A scenario section of `length` bytes (at least 104 to hold the wind) with
// the wind direction byte at offset 103; the other bytes are zero.
std::vector<uint8_t> scenarioSection(uint8_t windDirection = 0, int32_t length = 104);

// ---- Generated maps ----------------------------------------------------------

// The climates and their names are the map file's (mapfile/climate.h).
using Climate = mapfile::Climate;
using mapfile::climateFromName;
using mapfile::climateName;

struct MapGenOptions {
    uint64_t seed = 1;
    Climate climate = Climate::Summer;
    // Add a scenario section (type 37) holding a wind direction.
    bool scenario = true;
    // Bytes appended after the last section (0..10 are never read).
    int trailingBytes = 0;
};

// One section of a generated map: its unpacked payload and how it is stored.
struct GeneratedSection {
    int32_t sectionType = 0;
    uint32_t packingFlag = 0;
    std::vector<uint8_t> payload;
};

struct GeneratedMap {
    std::array<uint8_t, mapfile::FileHeaderSize> fileHeader{};
    // In file order.
    std::vector<GeneratedSection> sections;
    std::vector<uint8_t> trailingBytes;

    // The first section of that type, or nullptr.
    const GeneratedSection* find(int32_t sectionType) const;
    // The whole file, packing the sections whose flag has bit 0 set.
    std::vector<uint8_t> fileBytes() const;
};

// A full-size map of the chosen climate, the same for the same options on
// every platform: hills and valleys, a river and a lake, roads, woods, rough
// ground, swamp and marsh, mud, smoke, villages, lift-marked hill tops,
// image lists and hex codes, plus sections of types 1, 40 and 41 that no task
// reads. Sections 6, 7, 8, 28 and 40 are stored packed; section 29 carries the
// packing word 2. Takes a few milliseconds.
GeneratedMap GenerateMapSections(const MapGenOptions& options);
// GenerateMapSections(options).fileBytes().
std::vector<uint8_t> GenerateMap(const MapGenOptions& options);

// The options and title of the shipped sample samples/pzmap001.dat.
MapGenOptions SampleMapOptions();
inline constexpr std::string_view SampleMapTitle = "Rutmire sample map";

// Writes `bytes` under a temporary name of its own beside `path` and renames
// it over `path` once complete, as the program writes its files. Throws
// std::runtime_error naming the path and the cause on failure, leaving any
// old file untouched and no temporary file behind.
void writeFileSafely(const std::filesystem::path& path, std::span<const uint8_t> bytes);

} // namespace rutmire::mapgen
