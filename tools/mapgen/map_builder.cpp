// The packer, the hand-made file builder and the blank layers.

#include <algorithm>
#include <cassert>
#include <stdexcept>

#include "map_generator.h"
#include "mapfile/scenario.h"
#include "mapfile/section_types.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace rutmire::mapgen {

namespace {

// A group covers 1 to 127 bytes, or exactly 256 (stored as count 0 for a
// literal, 128 for a repeat); counts 128 to 255 cannot be written.
constexpr size_t MaxGroup = 256;
constexpr size_t MaxShortGroup = 127;
// Runs shorter than this stay inside literals; a repeat of two saves nothing.
constexpr size_t MinRepeat = 3;

// Takes as much of a stretch as one group can hold. From 200 bytes it takes 127, since 200 has no
// count byte, and the caller comes back for the other 73; from 300 it takes 256, leaving 44.
size_t groupLength(size_t available) { return available >= MaxGroup ? MaxGroup : std::min(available, MaxShortGroup); }

// Counts the equal bytes from `from` on, stopping at 256 because no group holds more. The result
// is at least 1, and `from` must lie inside the payload.
size_t runLength(std::span<const uint8_t> payload, size_t from)
{
    size_t n = 1;
    while (from + n < payload.size() && n < MaxGroup && payload[from + n] == payload[from])
        ++n;
    return n;
}

// The stored length is written as given; agreeing with the bytes that follow is up to the caller.
void appendHeader(std::vector<uint8_t>& out, int32_t sectionType, int32_t storedLength, uint32_t packingFlag)
{
    uint8_t header[mapfile::SectionHeaderSize];
    mapfile::writeInt32(header, sectionType);
    mapfile::writeInt32(header + 4, storedLength);
    mapfile::writeInt32(header + 8, static_cast<int32_t>(packingFlag));
    out.insert(out.end(), header, header + mapfile::SectionHeaderSize);
}

} // namespace

// Packs greedily from left to right, and an empty payload gives an empty result. For example, 300
// equal bytes become a repeat of 256 (count byte 128) and one of 44 (count byte 172), four bytes
// in all.
std::vector<uint8_t> PackRuns(std::span<const uint8_t> payload)
{
    std::vector<uint8_t> packed;
    packed.reserve(payload.size() / 8 + 16);
    size_t i = 0;
    while (i < payload.size()) {
        const size_t run = groupLength(runLength(payload, i));
        if (run >= MinRepeat) {
            // A short repeat has its length added to 128, so 3 is stored as 131 and 127 as 255.
            // The bare 128 is left free to mean 256.
            packed.push_back(static_cast<uint8_t>(run == MaxGroup ? 128 : 128 + run));
            packed.push_back(payload[i]);
            i += run;
            continue;
        }
        // A literal reaches up to the next run worth repeating.
        size_t end = i;
        // The run at `i` is already known to be too short, so the literal takes at least one byte
        // and the outer loop always advances.
        while (end < payload.size() && end - i < MaxGroup && runLength(payload, end) < MinRepeat)
            ++end;
        // A literal of 128 to 255 bytes is cut to 127, and the next pass scans again from the cut.
        const size_t n = groupLength(end - i);
        end = i + n;
        packed.push_back(static_cast<uint8_t>(n == MaxGroup ? 0 : n));
        packed.insert(packed.end(), payload.begin() + static_cast<std::ptrdiff_t>(i),
                      payload.begin() + static_cast<std::ptrdiff_t>(end));
        i = end;
    }
    return packed;
}

std::array<uint8_t, mapfile::FileHeaderSize> defaultFileHeader()
{
    // Arbitrary but recognisable bytes; the system never interprets them.
    return {0x52, 0x55, 0x54, 0x4D, 0x01, 0x00, 0x00, 0x00, 0xF0, 0x00,
            0x64, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
}

// The header goes in first, so setFileHeader can overwrite it in place at any time, even after
// sections were added.
MapBuilder::MapBuilder()
{
    const auto header = defaultFileHeader();
    m_bytes.assign(header.begin(), header.end());
}

MapBuilder& MapBuilder::setFileHeader(const std::array<uint8_t, mapfile::FileHeaderSize>& header)
{
    std::copy(header.begin(), header.end(), m_bytes.begin());
    return *this;
}

MapBuilder& MapBuilder::addSection(int32_t sectionType, std::vector<uint8_t> payload, uint32_t packingFlag)
{
    // Bit 0 alone decides the packing, and it comes before the header because the stored length
    // counts packed bytes. The whole flag is written unchanged.
    if ((packingFlag & 1u) != 0)
        payload = PackRuns(payload);
    appendHeader(m_bytes, sectionType, static_cast<int32_t>(payload.size()), packingFlag);
    m_bytes.insert(m_bytes.end(), payload.begin(), payload.end());
    return *this;
}

// Nothing is packed or compared here, so the header may state a length or flag that does not match
// `bytes`.
MapBuilder& MapBuilder::addRawSection(int32_t sectionType, int32_t storedLength, uint32_t packingFlag,
                                      std::span<const uint8_t> bytes)
{
    appendHeader(m_bytes, sectionType, storedLength, packingFlag);
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

MapBuilder& MapBuilder::appendBytes(std::span<const uint8_t> bytes)
{
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

void MapBuilder::writeTo(const std::filesystem::path& path) const { writeFileSafely(path, m_bytes); }

std::vector<uint8_t> blankImageLayer(mapfile::ImageCode code)
{
    std::vector<uint8_t> layer(mapfile::ImageLayerBytes);
    // Each cell is two bytes, low then high, so the layer size must be even.
    for (size_t i = 0; i < layer.size(); i += 2) {
        layer[i] = code.low;
        layer[i + 1] = code.high;
    }
    return layer;
}

std::vector<uint8_t> blankAttributeLayer() { return std::vector<uint8_t>(mapfile::AttributeLayerBytes, 0); }

std::vector<uint8_t> blankImageListLayer() { return std::vector<uint8_t>(mapfile::ImageListLayerBytes, 0); }

std::vector<uint8_t> blankHexCodeLayer(uint8_t code) { return std::vector<uint8_t>(mapfile::HexCodeLayerBytes, code); }

std::vector<uint8_t> scenarioSection(uint8_t windDirection, int32_t length)
{
    // The caller must keep to this minimum, as the assert is gone when NDEBUG is defined.
    assert(length >= mapfile::ScenarioMinBytes);
    std::vector<uint8_t> scenario(static_cast<size_t>(length), 0);
    scenario[mapfile::WindDirectionOffset] = windDirection;
    return scenario;
}

// With several sections of one type the first wins. The pointer refers into `sections`, so
// changing that container can invalidate it.
const GeneratedSection* GeneratedMap::find(int32_t sectionType) const
{
    for (const GeneratedSection& section : sections)
        if (section.sectionType == sectionType)
            return &section;
    return nullptr;
}

// Payloads are held unpacked; addSection packs a copy when the flag asks for it, leaving the map
// unchanged.
std::vector<uint8_t> GeneratedMap::fileBytes() const
{
    MapBuilder builder;
    builder.setFileHeader(fileHeader);
    for (const GeneratedSection& section : sections)
        builder.addSection(section.sectionType, section.payload, section.packingFlag);
    builder.appendBytes(trailingBytes);
    return builder.bytes();
}

void writeFileSafely(const std::filesystem::path& path, std::span<const uint8_t> bytes)
{
    try {
        platform::replaceFile(path, bytes);
    } catch (const platform::FileError& e) {
        // Callers get a runtime_error naming the path; exceptions other than FileError pass
        // through as they are.
        throw std::runtime_error("cannot write " + platform::utf8FromPath(path) + ": " + e.what());
    }
}

} // namespace rutmire::mapgen
