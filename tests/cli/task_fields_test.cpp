// Every task, run from the command line over the sample map, changes only
// what it owns: the sections of its own, and in the attribute records only
// the fields it names. The check carries the task's fields from each output
// record into a copy of the input record through the record's accessors;
// whatever still differs was changed outside them. What each task does to
// its fields is checked by the tests of each task beside this one.
#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "cli_runner.h"
#include "decoded_map.h"
#include "hexgrid/grid.h"
#include "mapfile/attribute_record.h"
#include "mapfile/container.h"
#include "mapfile/section_types.h"

namespace rutmire::cli {
namespace {

namespace Section = mapfile::SectionType;
using mapfile::AttributeRecord;

// The fields of an attribute record a task may change. A task changes each
// one way only where the record has no setter for the other way (a road is
// only ever taken away, rough only ever added), so carrying the change the
// other way fails, as it should.
enum class Field {
    SecondaryRoad,
    Mud,
    Rough,
    Trail,
    Trees,
    Impassable,
    BocageAndWall,
    WaterBits,
    Elevation,
    CoverHeight,
    TreeDensity,
    SmokeLevel,
};

void carry(Field field, const AttributeRecord& after, AttributeRecord& copy)
{
    switch (field) {
    case Field::SecondaryRoad:
        if (!after.hasSecondaryRoad())
            copy.clearSecondaryRoad();
        break;
    case Field::Mud: after.hasMud() ? copy.setMud() : copy.clearMud(); break;
    case Field::Rough:
        if (after.hasRough())
            copy.setRough();
        break;
    case Field::Trail:
        if (after.hasTrail())
            copy.setTrail();
        break;
    case Field::Trees: after.hasTrees() ? copy.setTrees() : copy.clearTrees(); break;
    case Field::Impassable:
        if (after.hasImpassable())
            copy.setImpassable();
        break;
    case Field::BocageAndWall:
        if (after.hasBocageAndWall())
            copy.setBocageAndWall();
        break;
    case Field::WaterBits:
        if (!after.hasWaterBits())
            copy.clearWaterBits();
        break;
    case Field::Elevation: copy.setElevation(after.elevation()); break;
    case Field::CoverHeight: copy.setCoverHeightLowByte(static_cast<uint8_t>(after.coverHeight() & 0xFF)); break;
    case Field::TreeDensity: copy.setTreeDensity(after.treeDensity()); break;
    case Field::SmokeLevel: copy.setSmokeLevel(after.smokeLevel()); break;
    }
}

struct TaskFields {
    const char* task;
    std::vector<std::string> options; // chosen so that every field the task owns moves somewhere
    std::initializer_list<int32_t> sections;
    std::vector<Field> fields;
};

const TaskFields Tasks[] = {
    {"axlebreaker",
     {"--seed", "3", "--chance", "60", "--grouping", "2", "--mud", "--trail", "--rough"},
     {Section::AttributeRecords},
     {Field::SecondaryRoad, Field::Mud, Field::Rough, Field::Trail}},
    {"cragheaver",
     {"--water"},
     {Section::BaseLayer, Section::Layer3, Section::Layer5, Section::TreeLayer, Section::AttributeRecords,
      Section::HexCodes},
     {Field::Elevation, Field::WaterBits, Field::Mud, Field::Rough}},
    {"daubster",
     {"--seed", "11", "--chance", "40", "--grouping", "3", "--strict", "--add", "--remove"},
     {Section::AttributeRecords},
     {Field::Mud}},
    {"flintscar",
     {"--seed", "4", "--chance", "70", "--hazardous", "--impassable"},
     {Section::TreeLayer, Section::AttributeRecords},
     {Field::BocageAndWall, Field::Impassable}},
    {"hazemaker",
     {"--seed", "5", "--chance", "30", "--strict", "--add", "--extra", "--remove", "--density", "60", "--wind", "NE"},
     {Section::SmokeLayer, Section::AttributeRecords, Section::Scenario},
     {Field::SmokeLevel}},
    {"morassifier",
     {"--seed", "9", "--chance", "50"},
     {Section::TreeLayer, Section::AttributeRecords},
     {Field::BocageAndWall}},
    {"sylvanwright",
     {"--seed", "8", "--chance", "60", "--grouping", "2", "--add", "--remove", "--hazardous", "--impassable",
      "--change-density", "--density", "40", "--prefer", "coniferous"},
     {Section::TreeLayer, Section::AttributeRecords},
     {Field::Trees, Field::Impassable, Field::BocageAndWall, Field::CoverHeight, Field::TreeDensity}},
};

// A record of the input with the given fields carried over from the output's
// record of the same hex, through the accessors.
std::array<uint8_t, mapfile::AttributeRecordBytes> carried(const std::vector<uint8_t>& was, uint8_t* now, int hex,
                                                           const std::vector<Field>& fields, size_t leftOut)
{
    std::array<uint8_t, mapfile::AttributeRecordBytes> bytes{};
    std::copy_n(was.begin() + mapfile::AttributeRecordBytes * hex, bytes.size(), bytes.begin());
    AttributeRecord copy(bytes.data());
    const AttributeRecord after(now + mapfile::AttributeRecordBytes * hex);
    for (size_t f = 0; f < fields.size(); ++f)
        if (f != leftOut)
            carry(fields[f], after, copy);
    return bytes;
}

constexpr size_t NoneLeftOut = static_cast<size_t>(-1);

struct TaskFieldsRun : testing::CliRunner {
    // Runs the task over the sample map and decodes its output.
    DecodedMap run(const TaskFields& t)
    {
        std::vector<std::string> args{"run", t.task, SampleMap, file("out.dat"), "--force"};
        args.insert(args.end(), t.options.begin(), t.options.end());
        EXPECT_EQ(cli(args), ExitDone) << err.str();
        return decode(file("out.dat"));
    }
    const DecodedMap input = decode(SampleMap);
};

TEST_F(TaskFieldsRun, EveryTaskChangesOnlyItsOwnSectionsAndTheFieldsItNames)
{
    for (const TaskFields& t : Tasks) {
        SCOPED_TRACE(t.task);
        DecodedMap output = run(t);
        expectOnlyTheseSectionsRewritten(input, output, t.sections);
        const std::vector<uint8_t>& was = input.payloadOf(Section::AttributeRecords);
        std::vector<uint8_t>& now = output.payloadOf(Section::AttributeRecords);
        ASSERT_EQ(now.size(), was.size());
        int changedRecords = 0;
        for (int h = 0; h < hexgrid::HexCount; ++h) {
            uint8_t* after = now.data() + mapfile::AttributeRecordBytes * h;
            changedRecords += !std::equal(after, after + mapfile::AttributeRecordBytes,
                                          was.begin() + mapfile::AttributeRecordBytes * h);
            const auto expected = carried(was, now.data(), h, t.fields, NoneLeftOut);
            ASSERT_TRUE(std::equal(expected.begin(), expected.end(), after))
                << "hex " << h << ": a record changed outside the task's fields";
        }
        EXPECT_GT(changedRecords, 0) << "the run changed no record, so the check proves nothing";
        EXPECT_TRUE(std::equal(was.begin() + mapfile::AttributeLayerBytes, was.end(),
                               now.begin() + mapfile::AttributeLayerBytes))
            << "bytes after the 24,000 records changed";
    }
}

// Each field of the table is one its task really changes on the sample: with
// any one of them left out, the check above fails somewhere.
TEST_F(TaskFieldsRun, EveryFieldATaskNamesIsOneItChanges)
{
    for (const TaskFields& t : Tasks) {
        DecodedMap output = run(t);
        const std::vector<uint8_t>& was = input.payloadOf(Section::AttributeRecords);
        std::vector<uint8_t>& now = output.payloadOf(Section::AttributeRecords);
        for (size_t left = 0; left < t.fields.size(); ++left) {
            SCOPED_TRACE(std::string(t.task) + ", field " + std::to_string(static_cast<int>(t.fields[left])));
            bool someRecordDiffers = false;
            for (int h = 0; h < hexgrid::HexCount && !someRecordDiffers; ++h) {
                const auto expected = carried(was, now.data(), h, t.fields, left);
                someRecordDiffers =
                    !std::equal(expected.begin(), expected.end(), now.data() + mapfile::AttributeRecordBytes * h);
            }
            EXPECT_TRUE(someRecordDiffers) << "the task never changes this field on the sample";
        }
    }
}

} // namespace
} // namespace rutmire::cli
