// The section types the tasks act on and the payload sizes of their layouts.
// Every per-hex layout holds 24000 entries in hex index order; bytes of a
// payload beyond its layout are carried through unchanged.
#pragma once

#include <cstdint>

namespace rutmire::mapfile {

namespace SectionType {
constexpr int32_t BaseLayer = 2;
constexpr int32_t Layer3 = 3;
constexpr int32_t Layer4 = 4;
constexpr int32_t Layer5 = 5;
constexpr int32_t TreeLayer = 6;
constexpr int32_t SmokeLayer = 7;
constexpr int32_t AttributeRecords = 8;
constexpr int32_t ImageLists = 28;
constexpr int32_t HexCodes = 29;
constexpr int32_t Scenario = 37;
} // namespace SectionType

constexpr int32_t LayoutHexCount = 24000;
constexpr int32_t ImageLayerBytes = 2 * LayoutHexCount; // 48,000
constexpr int32_t AttributeRecordBytes = 20;
constexpr int32_t AttributeLayerBytes = AttributeRecordBytes * LayoutHexCount; // 480,000
constexpr int32_t ImageListRecordBytes = 14;
constexpr int32_t ImageListLayerBytes = ImageListRecordBytes * LayoutHexCount; // 336,000
constexpr int32_t HexCodeLayerBytes = LayoutHexCount;                          // 24,000
constexpr int32_t ScenarioMinBytes = 104;

constexpr bool isImageLayer(int32_t sectionType)
{
    return sectionType >= SectionType::BaseLayer && sectionType <= SectionType::SmokeLayer;
}

// The bytes a payload of this type needs to hold its whole layout, or 0 for
// a type with no layout.
constexpr int32_t layoutBytes(int32_t sectionType)
{
    if (sectionType >= SectionType::BaseLayer && sectionType <= SectionType::SmokeLayer)
        return ImageLayerBytes;
    switch (sectionType) {
    case SectionType::AttributeRecords: return AttributeLayerBytes;
    case SectionType::ImageLists: return ImageListLayerBytes;
    case SectionType::HexCodes: return HexCodeLayerBytes;
    case SectionType::Scenario: return ScenarioMinBytes;
    default: return 0;
    }
}

} // namespace rutmire::mapfile
