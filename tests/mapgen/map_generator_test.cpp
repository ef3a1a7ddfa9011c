// Generated maps: the same options give the same bytes, the file reads back
// section by section, every kind of terrain the tasks act on is there, and the
// shipped sample is exactly what the generator makes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "hexgrid/grid.h"
#include "mapfile/attribute_record.h"
#include "mapfile/container.h"
#include "mapfile/image_code.h"
#include "mapfile/image_list.h"
#include "mapfile/page_sets.h"
#include "mapfile/scenario.h"
#include "mapfile/section_types.h"
#include "mapfile/title_file.h"
#include "mapgen/map_generator.h"
#include "support/file_bytes.h"

namespace rutmire::mapgen {
namespace {

using Bytes = std::vector<uint8_t>;
using hexgrid::HexCount;
namespace Type = mapfile::SectionType;

constexpr Climate AllClimates[] = {Climate::Summer, Climate::Winter, Climate::Desert, Climate::Jungle, Climate::Rough};

// The options not named here keep their defaults, so two calls differ only in seed and climate.
MapGenOptions optionsFor(uint64_t seed, Climate climate)
{
    MapGenOptions options;
    options.seed = seed;
    options.climate = climate;
    return options;
}

// The header as stored in the file, with the payload after unpacking. Their lengths differ when
// the section is packed.
struct ReadSection {
    mapfile::SectionHeader header;
    Bytes payload;
};

struct ReadMap {
    std::vector<ReadSection> sections;
    // What is left after the last section: the trailing bytes of a map that has them, otherwise 0.
    int64_t bytesNotRead = 0;
};

// Reads a file the way a pass does.
ReadMap readBack(const Bytes& file)
{
    std::istringstream in(std::string(file.begin(), file.end()));
    mapfile::MapReader reader(in);
    auto buffers = std::make_unique<mapfile::SectionBuffers>();
    reader.readFileHeader(buffers->raw());
    ReadMap map;
    while (MoreSections(reader)) {
        ReadSection section;
        section.header = reader.readSectionHeader();
        mapfile::ReadSectionPayload(reader, section.header, *buffers);
        // The buffers are used again for each section, so the payload is copied out before the
        // next read overwrites it.
        section.payload.assign(buffers->payload(), buffers->payload() + buffers->payloadLength);
        map.sections.push_back(std::move(section));
    }
    map.bytesNotRead = reader.size() - reader.position();
    return map;
}

TEST(Climate, NamesRoundTrip)
{
    for (const Climate c : AllClimates)
        EXPECT_EQ(climateFromName(climateName(c)), c);
    // Names match in their exact case, and an unknown or empty one gives no climate rather than a
    // default.
    EXPECT_EQ(climateFromName("Summer"), std::nullopt);
    EXPECT_EQ(climateFromName(""), std::nullopt);
}

TEST(GenerateMap, IsDeterministic)
{
    const Bytes first = GenerateMap(optionsFor(7, Climate::Winter));
    EXPECT_EQ(GenerateMap(optionsFor(7, Climate::Winter)), first);
    // One option changes at a time, so both the seed and the climate are shown to affect the bytes
    // by themselves.
    EXPECT_NE(GenerateMap(optionsFor(8, Climate::Winter)), first);
    EXPECT_NE(GenerateMap(optionsFor(7, Climate::Desert)), first);
}

TEST(GenerateMap, ReadsBackSectionBySection)
{
    // The sections as generated are kept beside those read from the file, so each field can be
    // compared before and after writing.
    const GeneratedMap generated = GenerateMapSections(optionsFor(3, Climate::Summer));
    const ReadMap read = readBack(generated.fileBytes());

    // The order counts, since sections are compared by position; note that 40 stands between 8 and
    // 28.
    const std::vector<int32_t> expectedTypes{1, 2, 3, 4, 5, 6, 7, 8, 40, 28, 29, 37, 41};
    // Both sizes are asserted because the loop indexes both lists up to the expected count.
    ASSERT_EQ(read.sections.size(), expectedTypes.size());
    ASSERT_EQ(generated.sections.size(), expectedTypes.size());
    for (size_t i = 0; i < expectedTypes.size(); ++i) {
        const ReadSection& section = read.sections[i];
        const int32_t type = expectedTypes[i];
        SCOPED_TRACE(type);
        EXPECT_EQ(section.header.sectionType, type);
        EXPECT_EQ(section.payload, generated.sections[i].payload);
        EXPECT_EQ(section.header.packingFlag, generated.sections[i].packingFlag);
        // The scenario is left out because its length has only a minimum, which is checked further
        // down.
        if (mapfile::layoutBytes(type) > 0 && type != Type::Scenario) {
            EXPECT_EQ(section.payload.size(), static_cast<size_t>(mapfile::layoutBytes(type)));
        }
        // A packed section must be strictly shorter than its payload. The other branch also covers
        // packing word 2, where the stored length is the payload's own.
        if (section.header.isPacked()) {
            EXPECT_LT(section.header.storedLength, static_cast<int32_t>(section.payload.size()));
        } else {
            EXPECT_EQ(section.header.storedLength, static_cast<int32_t>(section.payload.size()));
        }
    }
    EXPECT_EQ(read.bytesNotRead, 0);

    // Packed sections among those the tasks change, and one with the packing
    // word 2, which is read as unpacked.
    for (const int32_t type : {Type::TreeLayer, Type::SmokeLayer, Type::AttributeRecords, Type::ImageLists})
        EXPECT_EQ(generated.find(type)->packingFlag, 1u) << type;
    EXPECT_EQ(generated.find(Type::HexCodes)->packingFlag, 2u);
    EXPECT_GE(generated.find(Type::Scenario)->payload.size(), static_cast<size_t>(mapfile::ScenarioMinBytes));
    // The direction is an unsigned byte, so this limits it to 0 to 5.
    EXPECT_LT(generated.find(Type::Scenario)->payload[mapfile::WindDirectionOffset], 6);
}

TEST(GenerateMap, OptionsLeaveOutTheScenarioAndAddTrailingBytes)
{
    MapGenOptions options = optionsFor(3, Climate::Summer);
    options.scenario = false;
    // Seven bytes are fewer than the twelve of a section header, so they cannot be taken for one
    // more section.
    options.trailingBytes = 7;
    const GeneratedMap generated = GenerateMapSections(options);
    EXPECT_EQ(generated.find(Type::Scenario), nullptr);
    const Bytes file = generated.fileBytes();
    const ReadMap read = readBack(file);
    EXPECT_EQ(read.bytesNotRead, 7);
    // The thirteen sections of a full map less the scenario.
    EXPECT_EQ(read.sections.size(), 12u);
    // The landscape does not depend on the scenario.
    EXPECT_EQ(generated.find(Type::AttributeRecords)->payload,
              GenerateMapSections(optionsFor(3, Climate::Summer)).find(Type::AttributeRecords)->payload);
}

struct ClimateExpectation {
    Climate climate;
    std::array<uint8_t, 2> theatrePages;
    // The page that the tree image of every wooded hex must come from.
    uint8_t treePage;
    uint8_t swampPage;
    // Each of these codes must occur at least once somewhere on the map.
    std::array<uint8_t, 3> groundCodes;
};

// climate            theatre pages  trees swamp  hex codes of the ground page
constexpr ClimateExpectation ClimateExpectations[] = {
    {Climate::Summer, {0, 1}, 9, 5, {1, 2, 3}},        {Climate::Winter, {10, 11}, 30, 16, {18, 19, 20}},
    {Climate::Desert, {20, 21}, 31, 57, {36, 37, 38}}, {Climate::Jungle, {70, 71}, 31, 57, {116, 117, 118}},
    {Climate::Rough, {76, 77}, 9, 5, {120, 121, 122}},
};

TEST(GenerateMap, HoldsEveryKindOfTerrainInEachClimate)
{
    // The ten theatre pages in the order summer, winter, desert, jungle, rough.
    constexpr uint8_t TheatrePages[5][2] = {{0, 1}, {10, 11}, {20, 21}, {70, 71}, {76, 77}};
    // The loop variable must stay a reference: the climate's index is worked out below from its
    // address within the array. That index also selects a row of TheatrePages, so both tables must
    // keep the same order of climates.
    for (const ClimateExpectation& expect : ClimateExpectations) {
        SCOPED_TRACE(std::string(climateName(expect.climate)));
        GeneratedMap map = GenerateMapSections(optionsFor(11, expect.climate));
        // The layer is a view of the payload inside map, not a copy, so map must stay alive and
        // unchanged while it is used. The const_cast is there because ImageLayer takes a writable
        // pointer; the test only reads through it.
        auto layer = [&](int32_t type) {
            return mapfile::ImageLayer(const_cast<uint8_t*>(map.find(type)->payload.data()));
        };
        const mapfile::ImageLayer base = layer(Type::BaseLayer);
        const mapfile::ImageLayer layer3 = layer(Type::Layer3);
        const mapfile::ImageLayer layer5 = layer(Type::Layer5);
        const mapfile::ImageLayer trees = layer(Type::TreeLayer);
        const mapfile::ImageLayer smoke = layer(Type::SmokeLayer);
        const mapfile::AttributeLayer attributes(
            const_cast<uint8_t*>(map.find(Type::AttributeRecords)->payload.data()));
        const mapfile::ImageListLayer lists(map.find(Type::ImageLists)->payload.data());
        const Bytes& hexCodes = map.find(Type::HexCodes)->payload;

        // How many hexes show each thing the tasks look for.
        std::map<std::string, int> n;
        std::array<int, 5> theatre{};
        // A set is ordered, so its first and last elements give the smallest and the largest count
        // after the loop.
        std::set<int> listCounts;
        std::set<uint8_t> codes;
        int steepest = 0;
        for (int h = 0; h < HexCount; ++h) {
            const auto record = attributes.record(h);
            // The ten pages are all different, so a hex adds to one climate at most, and a hex on
            // some other page adds to none.
            for (int t = 0; t < 5; ++t)
                if (base.page(h) == TheatrePages[t][0] || base.page(h) == TheatrePages[t][1])
                    ++theatre[static_cast<size_t>(t)];
            // A bool adds 0 or 1. Adding 0 still creates the entry, so a kind counted this way but
            // never met stands at 0 and fails the check after the loop.
            n["clear"] += record.isClearHex();
            n["secondary road"] += record.hasSecondaryRoad();
            if (record.hasTrees()) {
                ++n["woods"];
                // Woods are held in two layers, and these checks tie them together: the record
                // gives the cover height and a density of 1 to 100, and the tree layer must show
                // an image of the climate's page at the same hex.
                EXPECT_EQ(record.coverHeight(), 8);
                EXPECT_GT(record.treeDensity(), 0);
                EXPECT_LE(record.treeDensity(), 100);
                EXPECT_TRUE(trees.hasImage(h));
                EXPECT_EQ(trees.page(h), expect.treePage);
                EXPECT_LT(trees.index(h), 36);
            }
            // The attribute and the image are counted apart because they lie in different layers,
            // and the map needs some of each.
            n["rough attribute"] += record.hasRough();
            n["rough image"] += mapfile::isMember(base.page(h), mapfile::RoughPages);
            const bool swampImage = base.page(h) == expect.swampPage;
            n["swamp image"] += swampImage;
            // Mud falls into two kinds by the sign of the cover height: below zero it counts as
            // swamp, from zero up as plain mud. No hex counts as both.
            n["swamp attributes"] += record.hasMud() && record.coverHeight() < 0;
            n["plain mud"] += record.hasMud() && record.coverHeight() >= 0;
            // The water bits lie in three different bytes of the record, and each must occur, so
            // one of them cannot stand in for another.
            n["water byte 0"] += (record.byte(0) & mapfile::Attr::Water0) != 0;
            n["water byte 1"] += (record.byte(1) & mapfile::Attr::Water1) != 0;
            n["water byte 2"] += (record.byte(2) & mapfile::Attr::Water2) != 0;
            // Water always lies below zero, but the reverse does not hold: the next count asks for
            // hexes below zero with neither water nor mud.
            if (record.hasWaterBits()) {
                EXPECT_LT(record.elevation(), 0);
            }
            n["dry below zero"] += record.elevation() < 0 && !record.hasWaterBits() && !record.hasMud();
            n["hill tops"] += record.elevation() >= 50;
            n["smoke level"] += record.smokeLevel() > 0;
            n["smoke image"] += smoke.hasImage(h);
            n["lift mark"] += record.hasLiftMark();
            n["lift mark with raised image"] +=
                record.hasLiftMark() && layer3.hasImage(h) && mapfile::isMember(layer3.page(h), mapfile::RaisedPages);
            n["lift mark with feature"] +=
                record.hasLiftMark() && layer3.hasImage(h) && mapfile::isMember(layer3.page(h), mapfile::FeaturePages);
            n["occupied"] += record.hasOccupiedBits();
            n["feature in layer 5"] += layer5.hasImage(h) && mapfile::isMember(layer5.page(h), mapfile::FeaturePages);
            n["rough water feature"] +=
                layer5.hasImage(h) && mapfile::isMember(layer5.page(h), mapfile::RoughWaterPages);
            n["top image in layer 5"] +=
                layer5.hasImage(h) && !mapfile::isMember(layer5.page(h), mapfile::FeaturePages);
            // Only indices below 31 count here, and the same limit applies to the raised images in
            // the lists. The slope images counted next are those with indices 31 to 35 on the
            // ground pages.
            n["raised image in layer 3"] +=
                layer3.hasImage(h) && mapfile::isMember(layer3.page(h), mapfile::RaisedPages) && layer3.index(h) < 31;
            n["slope images that move"] +=
                mapfile::isMember(base.page(h), mapfile::GroundPages) && base.index(h) >= 31 && base.index(h) <= 35;
            const auto list = lists.record(h);
            listCounts.insert(list.storedCount());
            // Entries are numbered from 1, so the last one is at usableCount itself, and an empty
            // list skips the loop.
            for (int k = 1; k <= list.usableCount(); ++k)
                n["raised image in list"] +=
                    mapfile::isMember(mapfile::ImagePage(list.entry(k)), mapfile::RaisedPages) &&
                    mapfile::ImageIndex(list.entry(k)) < 31;
            codes.insert(hexCodes[static_cast<size_t>(h)]);
            // A side beyond the map's edge gives OffMap, which is tested first because it is no
            // hex whose record could be read. Pairs with water on either side are left out, so the
            // drop at a shore does not count as a slope.
            for (const int neighbour : hexgrid::FindNeighbours(h))
                if (neighbour != hexgrid::OffMap && !record.hasWaterBits() &&
                    !attributes.record(neighbour).hasWaterBits())
                    steepest =
                        std::max(steepest, std::abs(record.elevation() - attributes.record(neighbour).elevation()));
        }
        for (const auto& [what, count] : n)
            EXPECT_GT(count, 0) << what;
        EXPECT_GT(n["clear"], HexCount / 2);

        // The climate's own pages outnumber every other climate's.
        const size_t own = static_cast<size_t>(&expect - ClimateExpectations);
        for (size_t t = 0; t < theatre.size(); ++t) {
            if (t != own) {
                EXPECT_GT(theatre[own], theatre[t]) << t;
            }
        }

        // The lists must cover both extremes, from hexes with no entry to hexes whose list is
        // full.
        EXPECT_EQ(*listCounts.begin(), 0);
        EXPECT_EQ(*listCounts.rbegin(), mapfile::ImageListMaxEntries);
        for (const uint8_t code : expect.groundCodes)
            EXPECT_TRUE(codes.count(code)) << int(code);
        EXPECT_TRUE(codes.count(47) || codes.count(51)); // village codes
        // Land rises and falls gently from hex to hex.
        EXPECT_LE(steepest, 30);
    }
}

TEST(SampleMap, IsWhatTheGeneratorMakes)
{
    // The macro must be a quoted string, since the compiler joins it to the path that follows.
    const Bytes sample = rutmire::testing::readBytes(RUTMIRE_SOURCE_DIR "/samples/pzmap001.dat");
    // Comparing inside EXPECT_TRUE reports a mismatch with the advice below rather than with bytes
    // of both maps.
    EXPECT_TRUE(sample == GenerateMap(SampleMapOptions()))
        << "samples/pzmap001.dat is stale: rebuild it with the regenerate-samples target";

    const Bytes title = rutmire::testing::readBytes(RUTMIRE_SOURCE_DIR "/samples/pzmap001.cmt");
    const mapfile::TitleBuffer expected = mapfile::makeTitleBuffer(SampleMapTitle);
    // The whole buffer is compared, so whatever follows the title in the file must match too.
    EXPECT_EQ(title, Bytes(expected.begin(), expected.end()));
    EXPECT_EQ(SampleMapOptions().climate, Climate::Summer);
    EXPECT_TRUE(SampleMapOptions().scenario);
}

} // namespace
} // namespace rutmire::mapgen
