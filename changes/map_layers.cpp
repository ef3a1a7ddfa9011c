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

MapLayers::MapLayers()
{
    for (size_t i = 0; i < PerHexSectionTypes.size(); ++i) {
        const int32_t type = PerHexSectionTypes[i];
        m_layers[i].assign(static_cast<size_t>(mapfile::layoutBytes(type)), absentByte(type));
    }
}

void MapLayers::clear()
{
    // A layer no section was taken into still holds what a missing one does.
    for (size_t i = 0; i < PerHexSectionTypes.size(); ++i)
        if (m_present[i])
            std::fill(m_layers[i].begin(), m_layers[i].end(), absentByte(PerHexSectionTypes[i]));
    m_present.fill(false);
}

void MapLayers::takeSection(int32_t sectionType, std::span<const uint8_t> payload)
{
    if (std::find(PerHexSectionTypes.begin(), PerHexSectionTypes.end(), sectionType) == PerHexSectionTypes.end())
        return;
    const size_t i = slot(sectionType);
    if (m_present[i])
        return;
    m_present[i] = true;
    std::vector<uint8_t>& layer = m_layers[i];
    std::copy_n(payload.begin(), std::min(payload.size(), layer.size()), layer.begin());
}

mapfile::ImageCode MapLayers::imageCode(int32_t sectionType, hexgrid::HexIndex hex) const
{
    assert(mapfile::isImageLayer(sectionType));
    const std::vector<uint8_t>& layer = m_layers[slot(sectionType)];
    return mapfile::ImageCode{layer[2 * hex], layer[2 * hex + 1]};
}

mapfile::AttributeRecord MapLayers::record(hexgrid::HexIndex hex) const
{
    // AttributeRecord is a view for reading and writing; callers here only read.
    const std::vector<uint8_t>& layer = m_layers[slot(mapfile::SectionType::AttributeRecords)];
    return mapfile::AttributeRecord(const_cast<uint8_t*>(layer.data()) + mapfile::AttributeRecordBytes * hex);
}

std::span<const uint8_t> MapLayers::entry(int32_t sectionType, hexgrid::HexIndex hex) const
{
    const auto size = static_cast<size_t>(entryBytes(sectionType));
    return std::span<const uint8_t>(m_layers[slot(sectionType)]).subspan(size * static_cast<size_t>(hex), size);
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
