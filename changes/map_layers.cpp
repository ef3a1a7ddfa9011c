#include "map_layers.h"

#include <algorithm>
#include <cassert>
#include <memory>
#include <stdexcept>

#include "mapfile/container.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace rutmire::changes {

namespace {

// What a hex holds where its section is missing: no image in the image
// layers, zero bytes elsewhere.
uint8_t absentByte(int32_t sectionType) { return mapfile::isImageLayer(sectionType) ? 255 : 0; }

} // namespace

std::span<const uint8_t> MapLayers::absentLayer(int32_t sectionType)
{
    // The largest layout, the attribute records', holds every other one.
    static const std::vector<uint8_t> noImage(
        static_cast<size_t>(mapfile::layoutBytes(mapfile::SectionType::BaseLayer)), 255);
    // Zero bytes from the program's own zeroed memory, which costs nothing
    // until read.
    static const uint8_t zero[mapfile::layoutBytes(mapfile::SectionType::AttributeRecords)] = {};
    const auto size = static_cast<size_t>(mapfile::layoutBytes(sectionType));
    const std::span<const uint8_t> bytes =
        absentByte(sectionType) == 255 ? std::span<const uint8_t>(noImage) : std::span<const uint8_t>(zero);
    assert(size <= bytes.size());
    return bytes.first(size);
}

void MapLayers::clear() { m_present.fill(false); }

void MapLayers::takeSection(int32_t sectionType, std::span<const uint8_t> payload)
{
    if (!isPerHexSectionType(sectionType))
        return;
    const size_t i = slot(sectionType);
    if (m_present[i])
        return;
    m_present[i] = true;
    const size_t size = layoutSize(sectionType);
    if (!m_layers[i])
        m_layers[i] = std::make_unique_for_overwrite<uint8_t[]>(size);
    uint8_t* const layer = m_layers[i].get();
    const size_t kept = std::min(payload.size(), size);
    std::copy_n(payload.begin(), kept, layer);
    std::fill(layer + kept, layer + size, absentByte(sectionType));
}

mapfile::ImageCode MapLayers::imageCode(int32_t sectionType, hexgrid::HexIndex hex) const
{
    assert(mapfile::isImageLayer(sectionType));
    const std::span<const uint8_t> bytes = layer(sectionType);
    return mapfile::ImageCode{bytes[2 * static_cast<size_t>(hex)], bytes[2 * static_cast<size_t>(hex) + 1]};
}

mapfile::AttributeRecord MapLayers::record(hexgrid::HexIndex hex) const
{
    // AttributeRecord is a view for reading and writing; callers here only read.
    const std::span<const uint8_t> bytes = layer(mapfile::SectionType::AttributeRecords);
    return mapfile::AttributeRecord(const_cast<uint8_t*>(bytes.data()) +
                                    mapfile::AttributeRecordBytes * static_cast<size_t>(hex));
}

MapLayers ReadMapLayers(std::istream& in)
{
    mapfile::MapReader reader(in);
    auto buffers = std::make_unique<mapfile::SectionBuffers>();
    MapLayers layers;
    reader.readFileHeader(buffers->raw());
    while (MoreSections(reader)) {
        const mapfile::SectionHeader header = reader.readSectionHeader();
        ReadSectionPayload(reader, header, *buffers);
        layers.takeSection(header.sectionType,
                           std::span<const uint8_t>(buffers->payload(), static_cast<size_t>(buffers->payloadLength)));
    }
    return layers;
}

MapLayers ReadMapLayers(const std::filesystem::path& file)
{
    // Regular files only: a FIFO or a device would block the read or never end.
    std::unique_ptr<std::istream> in;
    try {
        in = platform::openRegularFile(file);
    } catch (const platform::FileError& e) {
        throw std::runtime_error("cannot open " + platform::utf8FromPath(file) + ": " + e.what());
    }
    try {
        return ReadMapLayers(*in);
    } catch (const mapfile::MapFileError& e) {
        throw mapfile::MapFileError(platform::utf8FromPath(file) + " is damaged: " + e.what());
    } catch (const std::ios_base::failure& e) {
        throw std::runtime_error("cannot read " + platform::utf8FromPath(file) + ": " + e.what());
    }
}

} // namespace rutmire::changes
