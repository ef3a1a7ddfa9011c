// A map file decoded section by section, for tests that compare a run's
// output with its input hex by hex, and the masks a run with a given seed
// draws.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hexgrid/random_source.h"
#include "hexgrid/selection_mask.h"
#include "mapfile/attribute_record.h"
#include "mapfile/container.h"
#include "mapfile/image_code.h"
#include "mapfile/section_types.h"

namespace rutmire::cli {

inline const std::string SampleMap = std::string(RUTMIRE_SOURCE_DIR) + "/samples/pzmap001.dat";

struct StoredSection {
    mapfile::SectionHeader header;
    std::vector<uint8_t> stored;  // as in the file
    std::vector<uint8_t> payload; // unpacked
};

struct DecodedMap {
    std::vector<uint8_t> fileHeader;
    std::vector<StoredSection> sections;

    // The first section of that type; the sample holds one of each.
    const std::vector<uint8_t>& payloadOf(int32_t type) const
    {
        for (const StoredSection& s : sections)
            if (s.header.sectionType == type)
                return s.payload;
        throw std::runtime_error("no section of type " + std::to_string(type));
    }
    std::vector<uint8_t>& payloadOf(int32_t type)
    {
        return const_cast<std::vector<uint8_t>&>(static_cast<const DecodedMap&>(*this).payloadOf(type));
    }
    mapfile::ImageLayer layer(int32_t type) { return mapfile::ImageLayer(payloadOf(type).data()); }
    mapfile::AttributeRecord record(int hex)
    {
        return mapfile::AttributeLayer(payloadOf(mapfile::SectionType::AttributeRecords).data()).record(hex);
    }
};

inline DecodedMap decode(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    mapfile::MapReader reader(in);
    auto buffers = std::make_unique<mapfile::SectionBuffers>();
    DecodedMap map;
    map.fileHeader.resize(mapfile::FileHeaderSize);
    reader.readFileHeader(map.fileHeader.data());
    while (mapfile::MoreSections(reader)) {
        StoredSection section;
        section.header = reader.readSectionHeader();
        mapfile::ReadSectionPayload(reader, section.header, *buffers);
        section.stored.assign(buffers->raw(), buffers->raw() + section.header.storedLength);
        section.payload.assign(buffers->payload(), buffers->payload() + buffers->payloadLength);
        map.sections.push_back(std::move(section));
    }
    return map;
}

// The run's own sections come out unpacked at their full length; every other
// section exactly as stored, and the file header as it was.
inline void expectOnlyTheseSectionsRewritten(const DecodedMap& input, const DecodedMap& output,
                                             std::initializer_list<int32_t> rewritten)
{
    EXPECT_EQ(output.fileHeader, input.fileHeader);
    ASSERT_EQ(output.sections.size(), input.sections.size());
    for (size_t i = 0; i < input.sections.size(); ++i) {
        const StoredSection& was = input.sections[i];
        const StoredSection& now = output.sections[i];
        SCOPED_TRACE("section " + std::to_string(i + 1) + " type " + std::to_string(was.header.sectionType));
        ASSERT_EQ(now.header.sectionType, was.header.sectionType);
        if (std::find(rewritten.begin(), rewritten.end(), was.header.sectionType) != rewritten.end()) {
            EXPECT_EQ(now.header.packingFlag, 0u) << "a changed section is written unpacked";
            EXPECT_EQ(now.payload.size(), was.payload.size());
            EXPECT_EQ(now.stored, now.payload);
        } else {
            EXPECT_EQ(now.header.storedLength, was.header.storedLength);
            EXPECT_EQ(now.header.packingFlag, was.header.packingFlag);
            EXPECT_EQ(now.stored, was.stored);
        }
    }
}

// The six masks a run with this seed, Chance and Strict draws.
inline std::unique_ptr<hexgrid::MaskSet> masksOfRun(uint64_t seed, int chance, bool strict)
{
    auto set = std::make_unique<hexgrid::MaskSet>();
    hexgrid::RandomSource random(seed);
    hexgrid::BuildMaskSet(*set, chance, strict, random);
    return set;
}

} // namespace rutmire::cli
