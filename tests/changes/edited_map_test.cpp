// Both maps of a run held as the map written and the entries it replaced:
// fed a generated map section by section as a run feeds it, with edits of
// every shape, it must give back both maps whole and compare them as the two
// maps compared in full do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "changes/edited_map.h"
#include "changes/map_comparison.h"
#include "mapfile/attribute_record.h"
#include "mapfile/image_code.h"
#include "mapgen/map_generator.h"

namespace rutmire::changes {
namespace {

using Section = mapgen::GeneratedSection;
using Sections = std::vector<Section>;

// A map of sections as a run reads them: the generated ones in file order.
Sections generatedSections()
{
    mapgen::MapGenOptions options;
    options.seed = 77;
    options.climate = mapgen::Climate::Summer;
    return mapgen::GenerateMapSections(options).sections;
}

Section* firstOf(Sections& sections, int32_t type)
{
    const auto at =
        std::find_if(sections.begin(), sections.end(), [&](const Section& s) { return s.sectionType == type; });
    return at == sections.end() ? nullptr : &*at;
}

mapfile::AttributeRecord recordOf(Sections& sections, int hex)
{
    return mapfile::AttributeRecord(firstOf(sections, mapfile::SectionType::AttributeRecords)->payload.data() +
                                    mapfile::AttributeRecordBytes * static_cast<size_t>(hex));
}

void setTree(Sections& sections, int hex, mapfile::ImageCode code)
{
    mapfile::ImageLayer(firstOf(sections, mapfile::SectionType::TreeLayer)->payload.data()).setCode(hex, code);
}

MapLayers layersOf(const Sections& sections)
{
    MapLayers map;
    for (const Section& s : sections)
        map.takeSection(s.sectionType, s.payload);
    return map;
}

void expectSameLayers(const MapLayers& seen, const MapLayers& expected)
{
    for (const int32_t type : PerHexSectionTypes) {
        SCOPED_TRACE("section type " + std::to_string(type));
        EXPECT_EQ(seen.hasSection(type), expected.hasSection(type));
        EXPECT_TRUE(std::ranges::equal(seen.layer(type), expected.layer(type)));
    }
}

struct EditCase {
    const char* name;
    // Made to the map as read before the run sees it, then to the map written.
    std::function<void(Sections&)> prepare;
    std::function<void(Sections&)> edit;
    int changedHexes;
};

const std::vector<EditCase>& editCases()
{
    const auto none = [](Sections&) {};
    static const std::vector<EditCase> cases{
        {"nothing changed", none, none, 0},
        {"records at the ends of the hex bit words", none,
         [](Sections& m) {
             for (const int hex : {0, 63, 64, 127, 23935, 23999})
                 recordOf(m, hex).bytes()[1] ^= mapfile::Attr::Mud;
         },
         6},
        {"every record raised", none,
         [](Sections& m) {
             for (int hex = 0; hex < hexgrid::HexCount; ++hex)
                 recordOf(m, hex).setElevation(static_cast<int16_t>(recordOf(m, hex).elevation() + 30));
         },
         hexgrid::HexCount},
        {"woods added by a tree image and the tree bit, and a tree image taken away",
         [](Sections& m) {
             recordOf(m, 500).clearTrees();
             setTree(m, 500, mapfile::NoImage);
             setTree(m, 501, mapfile::makeImageCode(9, 2));
         },
         [](Sections& m) {
             setTree(m, 500, mapfile::makeImageCode(9, 4));
             recordOf(m, 500).setTrees();
             setTree(m, 501, mapfile::NoImage);
         },
         2},
        {"an image list and a hex code", none,
         [](Sections& m) {
             firstOf(m, mapfile::SectionType::ImageLists)->payload[14 * 7000 + 3] ^= 1;
             firstOf(m, mapfile::SectionType::HexCodes)->payload[9000] ^= 1;
         },
         2},
        {"a short record section changed within its bytes",
         [](Sections& m) { firstOf(m, mapfile::SectionType::AttributeRecords)->payload.resize(20 * 100 + 7); },
         [](Sections& m) {
             recordOf(m, 99).bytes()[3] |= mapfile::Attr::Trail;
             recordOf(m, 100).bytes()[2] = 0xFF; // in the part the section holds
         },
         2},
        {"a second record section, which a reader ignores",
         [](Sections& m) {
             m.push_back(Section{mapfile::SectionType::AttributeRecords, 1, mapgen::blankAttributeLayer()});
         },
         [](Sections& m) { m.back().payload[20 * 4 + 1] = mapfile::Attr::Mud; }, 0},
    };
    return cases;
}

TEST(EditedMap, GivesBackBothMapsAndComparesThemAsTheWholeMapsCompare)
{
    for (const EditCase& c : editCases()) {
        SCOPED_TRACE(c.name);
        Sections read = generatedSections();
        c.prepare(read);
        Sections written = read;
        c.edit(written);

        EditedMap map;
        for (size_t i = 0; i < read.size(); ++i) {
            map.sectionRead(read[i].sectionType, read[i].payload);
            map.sectionWritten(written[i].sectionType, written[i].payload);
        }
        const MapLayers before = layersOf(read);
        const MapLayers after = layersOf(written);
        expectSameLayers(map.readMap(), before);
        expectSameLayers(map.writtenMap(), after);

        const MapComparison expected = compareMaps(before, after);
        const MapComparison found = compareMaps(map);
        EXPECT_EQ(found.changedHexes, c.changedHexes);
        EXPECT_EQ(found.changedHexes, expected.changedHexes);
        EXPECT_EQ(found.changes, expected.changes);
        EXPECT_EQ(found.changeCounts, expected.changeCounts);
        EXPECT_EQ(found.markedCounts, expected.markedCounts);
        // Only the entries that differ are kept of the map read.
        size_t replaced = 0;
        for (const int32_t type : PerHexSectionTypes)
            replaced += map.replaced(type).entries.size() / static_cast<size_t>(entryBytes(type));
        size_t differing = 0;
        for (const int32_t type : PerHexSectionTypes)
            for (int hex = 0; hex < hexgrid::HexCount; ++hex)
                differing += std::ranges::equal(before.entry(type, hex), after.entry(type, hex)) ? 0 : 1;
        EXPECT_EQ(replaced, differing);
    }
}

// One EditedMap for several maps, as a batch uses one: after clear() each
// map comes out as it does in a new one, whatever the map before it left.
TEST(EditedMap, AClearedMapHoldsNothingOfTheMapBefore)
{
    Sections first = generatedSections();
    Sections firstWritten = first;
    for (int hex = 0; hex < hexgrid::HexCount; hex += 3)
        recordOf(firstWritten, hex).bytes()[1] ^= mapfile::Attr::Mud;
    Sections second = generatedSections();
    second.erase(second.begin() +
                 static_cast<std::ptrdiff_t>(firstOf(second, mapfile::SectionType::TreeLayer) - second.data()));
    Sections secondWritten = second;
    recordOf(secondWritten, 12).bytes()[15] ^= 1;

    const auto feed = [](EditedMap& map, const Sections& read, const Sections& written) {
        for (size_t i = 0; i < read.size(); ++i) {
            map.sectionRead(read[i].sectionType, read[i].payload);
            map.sectionWritten(written[i].sectionType, written[i].payload);
        }
    };
    EditedMap reused;
    feed(reused, first, firstWritten);
    ASSERT_EQ(compareMaps(reused).changedHexes, hexgrid::HexCount / 3);
    reused.clear();
    feed(reused, second, secondWritten);
    EditedMap fresh;
    feed(fresh, second, secondWritten);

    EXPECT_FALSE(reused.writtenMap().hasSection(mapfile::SectionType::TreeLayer));
    expectSameLayers(reused.readMap(), fresh.readMap());
    expectSameLayers(reused.writtenMap(), fresh.writtenMap());
    EXPECT_EQ(compareMaps(reused).changes, compareMaps(fresh).changes);
    EXPECT_EQ(compareMaps(reused).changedHexes, 1);

    // The map written moved out leaves an EditedMap as a new one, which
    // takes the next map as any other.
    expectSameLayers(reused.takeWrittenMap(), fresh.writtenMap());
    expectSameLayers(reused.writtenMap(), MapLayers());
    EXPECT_EQ(compareMaps(reused).changedHexes, 0);
    feed(reused, first, firstWritten);
    expectSameLayers(reused.readMap(), layersOf(first));
    EXPECT_EQ(compareMaps(reused).changedHexes, hexgrid::HexCount / 3);
}

} // namespace
} // namespace rutmire::changes
