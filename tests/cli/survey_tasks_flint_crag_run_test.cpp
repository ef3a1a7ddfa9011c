// Flintscar and Cragheaver run from the command line on the sample map, the
// output compared with the input section by section and hex by hex. The
// expected change of every hex is worked out here from the input alone (and,
// for Flintscar, from the masks the run's seed draws), so a test shows that
// the changes happen where they should; that no record field outside the
// task's own moves is checked for every task at once (task_fields_test.cpp).
// Cragheaver runs a second time over its own output.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cli_runner.h"
#include "decoded_map.h"
#include "cli/cli.h"
#include "hexgrid/grid.h"
#include "hexgrid/random_source.h"
#include "hexgrid/selection_mask.h"
#include "mapfile/attribute_record.h"
#include "mapfile/container.h"
#include "mapfile/hex_code.h"
#include "mapfile/image_code.h"
#include "mapfile/page_sets.h"
#include "mapfile/section_types.h"
#include "support/temp_folder.h"

namespace rutmire::cli {
namespace {

namespace Attr = mapfile::Attr;
namespace Section = mapfile::SectionType;
using hexgrid::HexCount;
using mapfile::ImageCode;
using mapfile::ImageLayer;
using mapfile::isMember;

struct FlintCragRun : testing::CliRunner {

    // Runs `task` over `input` into `output` (a name in the folder).
    std::string run(const std::string& task, const std::string& input, const std::string& output,
                    std::vector<std::string> options)
    {
        const std::string outputPath = (folder / output).string();
        std::vector<std::string> args = {"run", task, input, outputPath, "--force"};
        args.insert(args.end(), options.begin(), options.end());
        EXPECT_EQ(cli(args), ExitDone) << err.str();
        return outputPath;
    }
};

// ---- Flintscar ----------------------------------------------------------

// A hex holds a feature besides its ground: an image of layer 4, one of
// layer 3 off the raised pages, one of layer 5 off the feature pages, or an
// occupied bit in its record.
std::vector<bool> occupiedHexes(DecodedMap& map)
{
    std::vector<bool> occupied(HexCount);
    ImageLayer layer3 = map.layer(Section::Layer3);
    ImageLayer layer4 = map.layer(Section::Layer4);
    ImageLayer layer5 = map.layer(Section::Layer5);
    for (int h = 0; h < HexCount; ++h)
        occupied[h] = (layer3.hasImage(h) && !isMember(layer3.page(h), mapfile::RaisedPages)) || layer4.hasImage(h) ||
                      (layer5.hasImage(h) && !isMember(layer5.page(h), mapfile::FeaturePages)) ||
                      map.record(h).hasOccupiedBits();
    return occupied;
}

TEST_F(FlintCragRun, FlintscarWallsAndDisguisesUnoccupiedRoughAndMakesRoughImpassable)
{
    constexpr uint64_t Seed = 2024;
    constexpr int Chance = 40;
    const std::string output =
        run("flintscar", SampleMap, "flint.dat",
            {"--seed", std::to_string(Seed), "--chance", std::to_string(Chance), "--hazardous", "--impassable"});
    DecodedMap input = decode(SampleMap);
    DecodedMap out = decode(output);
    expectOnlyTheseSectionsRewritten(input, out, {Section::TreeLayer, Section::AttributeRecords});

    // Flintscar shows no Strict box, so the run draws the masks without it.
    auto masks = std::make_unique<hexgrid::MaskSet>();
    hexgrid::RandomSource random(Seed);
    hexgrid::BuildMaskSet(*masks, Chance, false, random);
    const hexgrid::SelectionMask& hazardous = masks->masks[0];
    const hexgrid::SelectionMask& impassable = masks->masks[1];

    const std::vector<bool> occupied = occupiedHexes(input);
    const ImageLayer base = input.layer(Section::BaseLayer);
    int copied = 0, walled = 0, madeImpassable = 0, occupiedRough = 0, roughLeftByTheMask = 0;
    for (int h = 0; h < HexCount; ++h) {
        SCOPED_TRACE("hex " + std::to_string(h));
        const bool roughImage = base.hasImage(h) && isMember(base.page(h), mapfile::RoughPages);
        const bool roughBit = input.record(h).hasRough();
        const bool copy = roughImage && hazardous[h] && !occupied[h];
        const bool walls = roughBit && hazardous[h] && !occupied[h];
        const bool blocked = roughBit && impassable[h];
        ASSERT_EQ(out.layer(Section::TreeLayer).code(h), copy ? base.code(h) : input.layer(Section::TreeLayer).code(h));

        const uint8_t* was = input.record(h).bytes();
        const uint8_t* now = out.record(h).bytes();
        ASSERT_EQ(now[3], walls ? (was[3] | Attr::BocageAndWall) : was[3]);
        ASSERT_EQ(now[2], blocked ? (was[2] | Attr::Impassable) : was[2]);

        copied += copy && input.layer(Section::TreeLayer).code(h) != base.code(h);
        walled += walls && (was[3] & Attr::BocageAndWall) != Attr::BocageAndWall;
        madeImpassable += blocked && (was[2] & Attr::Impassable) == 0;
        occupiedRough += roughBit && occupied[h] && hazardous[h];
        roughLeftByTheMask += roughBit && !hazardous[h] && !impassable[h];
    }
    // The sample has enough rough ground for every kind of case to occur.
    EXPECT_GT(copied, 20);
    EXPECT_GT(walled, 20);
    EXPECT_GT(madeImpassable, 20);
    EXPECT_GT(occupiedRough, 0);
    EXPECT_GT(roughLeftByTheMask, 20);
}

TEST_F(FlintCragRun, FlintscarWithoutHazardousLeavesTheTreeLayerAndTheWalls)
{
    const std::string output = run("flintscar", SampleMap, "impassable.dat",
                                   {"--seed", "5", "--chance", "100", "--no-hazardous", "--impassable"});
    DecodedMap input = decode(SampleMap);
    DecodedMap out = decode(output);
    expectOnlyTheseSectionsRewritten(input, out, {Section::AttributeRecords});
    int blocked = 0;
    for (int h = 0; h < HexCount; ++h) {
        const uint8_t* was = input.record(h).bytes();
        const uint8_t* now = out.record(h).bytes();
        const bool rough = input.record(h).hasRough();
        ASSERT_EQ(now[2], rough ? (was[2] | Attr::Impassable) : was[2]) << "hex " << h;
        ASSERT_TRUE(std::equal(now + 3, now + 20, was + 3)) << "hex " << h;
        ASSERT_TRUE(std::equal(now, now + 2, was)) << "hex " << h;
        blocked += rough;
    }
    EXPECT_GT(blocked, 100);
}

// ---- Cragheaver ---------------------------------------------------------

int16_t raisedBy30(int16_t elevation) { return static_cast<int16_t>(std::min(elevation + 30, 32767)); }

// The hex codes a lift-marked village hex takes its climate code from.
bool takesClimateCode(uint8_t hexCode, uint8_t basePage)
{
    return (hexCode == 47 || hexCode == 51) && (basePage == 28 || basePage == 48 || basePage == 49);
}

TEST_F(FlintCragRun, CragheaverRaisesTheSampleAndASecondRunRaisesItAgain)
{
    const std::string first = run("cragheaver", SampleMap, "raised.dat", {"--water"});
    DecodedMap input = decode(SampleMap);
    DecodedMap once = decode(first);
    expectOnlyTheseSectionsRewritten(input, once,
                                     {Section::BaseLayer, Section::Layer3, Section::Layer5, Section::TreeLayer,
                                      Section::AttributeRecords, Section::HexCodes});

    // Base layer: images 31..35 of the ground pages move to the next page.
    const ImageLayer base = input.layer(Section::BaseLayer);
    int groundMoved = 0;
    for (int h = 0; h < HexCount; ++h) {
        const ImageCode code = base.code(h);
        const int index = mapfile::ImageIndex(code);
        const bool moves = index >= 31 && index <= 35 && isMember(mapfile::ImagePage(code), mapfile::GroundPages);
        ASSERT_EQ(once.layer(Section::BaseLayer).code(h),
                  moves ? mapfile::makeImageCode(mapfile::ImagePage(code) + 1, index) : code)
            << "hex " << h;
        groundMoved += moves;
    }
    EXPECT_GT(groundMoved, 20);

    // Records: dry ground, mud and lift marks rise; water rises and turns to
    // mud or rough; nothing else of a record changes.
    int raised = 0, waterRaised = 0;
    for (int h = 0; h < HexCount; ++h) {
        SCOPED_TRACE("hex " + std::to_string(h));
        mapfile::AttributeRecord was = input.record(h);
        mapfile::AttributeRecord now = once.record(h);
        ASSERT_TRUE(std::equal(now.bytes() + 6, now.bytes() + 20, was.bytes() + 6));
        const int16_t e = was.elevation();
        if (e >= 0 || was.hasMud() || was.hasLiftMark()) {
            ASSERT_EQ(now.elevation(), raisedBy30(e));
            ASSERT_TRUE(std::equal(now.bytes(), now.bytes() + 4, was.bytes()));
            ++raised;
        } else if (was.hasWaterBits()) {
            ASSERT_EQ(now.elevation(), e + 30);
            ASSERT_FALSE(now.hasWaterBits());
            ASSERT_EQ(now.byte(0), was.byte(0) & ~Attr::Water0);
            ASSERT_EQ(now.byte(2), was.byte(2) & ~Attr::Water2);
            const int added = now.byte(1) & ~(was.byte(1) & ~Attr::Water1);
            ASSERT_TRUE(added == Attr::Mud || added == Attr::Rough || (added == 0 && was.hasRough()))
                << "byte 1 " << int(was.byte(1)) << " -> " << int(now.byte(1));
            ASSERT_EQ(now.byte(1) & ~added, was.byte(1) & ~Attr::Water1);
            ASSERT_EQ(now.byte(3), was.byte(3));
            ++waterRaised;
        } else {
            ASSERT_TRUE(std::equal(now.bytes(), now.bytes() + 20, was.bytes()));
        }
    }
    EXPECT_GT(raised, 20000);
    EXPECT_GT(waterRaised, 20);

    // Layers 3, 5 and 6 change only on lift-marked hexes, where layer 3 takes
    // a raised ground image or none.
    int rebuilt = 0;
    for (const int32_t type : {Section::Layer3, Section::Layer5, Section::TreeLayer}) {
        for (int h = 0; h < HexCount; ++h) {
            const bool changed = once.layer(type).code(h) != input.layer(type).code(h);
            if (!input.record(h).hasLiftMark()) {
                ASSERT_FALSE(changed) << "type " << type << " hex " << h;
            }
            rebuilt += changed;
        }
    }
    for (int h = 0; h < HexCount; ++h) {
        const ImageLayer layer3 = once.layer(Section::Layer3);
        if (input.record(h).hasLiftMark() && layer3.code(h) != input.layer(Section::Layer3).code(h)) {
            ASSERT_TRUE(!layer3.hasImage(h) || (isMember(layer3.page(h), mapfile::RaisedPages) && layer3.index(h) < 31))
                << "hex " << h;
        }
    }
    EXPECT_GT(rebuilt, 10);

    // Hex codes: the village codes take the summer climate's code 4.
    mapfile::HexCodeLayer codesBefore(input.payloadOf(Section::HexCodes).data());
    mapfile::HexCodeLayer codesAfter(once.payloadOf(Section::HexCodes).data());
    int codesChanged = 0, climateCodes = 0;
    for (int h = 0; h < HexCount; ++h) {
        codesChanged += codesAfter.code(h) != codesBefore.code(h);
        if (takesClimateCode(codesBefore.code(h), base.page(h))) {
            ASSERT_EQ(codesAfter.code(h), 4) << "hex " << h;
            ++climateCodes;
        }
    }
    EXPECT_GT(codesChanged, 1000);
    EXPECT_GT(climateCodes, 0);

    // The second run over the first's output: 30 metres more, and the base
    // images and hex codes stay as the first run left them.
    const std::string second = run("cragheaver", first, "raised-twice.dat", {"--water"});
    DecodedMap twice = decode(second);
    expectOnlyTheseSectionsRewritten(once, twice,
                                     {Section::Layer3, Section::Layer5, Section::TreeLayer, Section::AttributeRecords});
    EXPECT_EQ(twice.payloadOf(Section::BaseLayer), once.payloadOf(Section::BaseLayer));
    EXPECT_EQ(twice.payloadOf(Section::HexCodes), once.payloadOf(Section::HexCodes));
    EXPECT_EQ(twice.payloadOf(Section::Layer3), once.payloadOf(Section::Layer3));
    EXPECT_EQ(twice.payloadOf(Section::Layer5), once.payloadOf(Section::Layer5));
    EXPECT_EQ(twice.payloadOf(Section::TreeLayer), once.payloadOf(Section::TreeLayer));
    int raisedAgain = 0;
    for (int h = 0; h < HexCount; ++h) {
        mapfile::AttributeRecord was = once.record(h);
        const int16_t e = was.elevation();
        const bool rises = e >= 0 || was.hasMud() || was.hasLiftMark();
        ASSERT_EQ(twice.record(h).elevation(), rises ? raisedBy30(e) : e) << "hex " << h;
        raisedAgain += rises;
    }
    EXPECT_GE(raisedAgain, raised);
}

} // namespace
} // namespace rutmire::cli
