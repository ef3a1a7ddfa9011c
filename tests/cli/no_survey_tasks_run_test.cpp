// Daubster, Axlebreaker and Hazemaker run from the command line on the sample
// map, the output compared with the input section by section and hex by hex.
// The masks of a run are drawn again here from the same seed, so each test
// knows which hexes the task was allowed to change, and the expected changes
// happen there. That nothing else moves is checked for every task at once
// (task_fields_test.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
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
#include "mapfile/image_code.h"
#include "mapfile/scenario.h"
#include "mapfile/section_types.h"
#include "support/file_bytes.h"
#include "support/temp_folder.h"

namespace rutmire::cli {
namespace {

using rutmire::testing::readBytes;

namespace Attr = mapfile::Attr;
namespace Section = mapfile::SectionType;
using hexgrid::HexCount;

// Any nonzero entry counts as marked, whatever its value.
int marked(const hexgrid::SelectionMask& mask, int hex) { return mask[hex] != 0; }

// Each test calls run first, which fills `input` and `output`; the checks then read the two
// decoded maps. A second run in the same test replaces both maps and the file.
struct NoSurveyTaskRun : testing::CliRunner {
    NoSurveyTaskRun() { outputPath = folder / "out.dat"; }

    // Runs `task` over the sample map into out.dat and decodes both maps.
    void run(const std::string& task, std::vector<std::string> options)
    {
        // --force is needed because a test may run several tasks into the same out.dat.
        std::vector<std::string> args = {"run", task, SampleMap, outputPath.string(), "--force"};
        args.insert(args.end(), options.begin(), options.end());
        ASSERT_EQ(cli(args), ExitDone) << err.str();
        input = decode(SampleMap);
        output = decode(outputPath.string());
        // With equal counts, the sections of the two maps can be compared in pairs.
        ASSERT_EQ(output.sections.size(), input.sections.size());
    }

    void expectOnlyTheseSectionsRewritten(std::initializer_list<int32_t> rewritten)
    {
        // The cli:: is required: the member of the same name hides the free function, and an
        // unqualified call would find only the member, which takes one argument.
        cli::expectOnlyTheseSectionsRewritten(input, output, rewritten);
    }

    std::filesystem::path outputPath;
    DecodedMap input;
    DecodedMap output;
};

mapfile::AttributeRecord recordOf(const std::vector<uint8_t>& layer, int hex)
{
    // A record is 20 bytes, so hex 3 starts at byte 60. The cast gives the constructor the mutable
    // pointer it is passed here; callers only read through the record, as the layer is const.
    return mapfile::AttributeRecord(const_cast<uint8_t*>(layer.data()) + 20 * hex);
}

TEST_F(NoSurveyTaskRun, DaubsterChangesOnlyMudOnTheHexesItsMasksMark)
{
    run("daubster", {"--seed", "11", "--chance", "40", "--grouping", "3", "--strict", "--add", "--remove"});
    expectOnlyTheseSectionsRewritten({Section::AttributeRecords});

    // Grouping 3: mud is added from mask 4 and removed from mask 3.
    const auto masks = masksOfRun(11, 40, true);
    // The masks match the run only because 11, 40 and true repeat its --seed, --chance and
    // --strict. Change them together.
    const hexgrid::SelectionMask& addMask = masks->masks[4];
    const hexgrid::SelectionMask& removeMask = masks->masks[3];
    const std::vector<uint8_t>& was = input.payloadOf(Section::AttributeRecords);
    const std::vector<uint8_t>& now = output.payloadOf(Section::AttributeRecords);
    int gained = 0;
    int lost = 0;
    for (int h = 0; h < HexCount; ++h) {
        const auto before = recordOf(was, h);
        const bool takesMud = before.coverHeight() >= 0;
        // `mud` starts from the input and follows the task's order, adding before removing. A
        // clear hex without mud that both masks mark goes to true and back to false, so it counts
        // as neither gained nor lost. A hex with negative cover height keeps what it had.
        bool mud = before.hasMud();
        if (takesMud && before.isClearHex() && marked(addMask, h))
            mud = true;
        if (takesMud && marked(removeMask, h))
            mud = false;
        ASSERT_EQ(recordOf(now, h).hasMud(), mud) << "hex " << h;
        gained += mud && !before.hasMud();
        lost += !mud && before.hasMud();
    }
    // The lower bounds keep the loop from passing on a run that changed nothing; `mud` was already
    // checked against the output, so these are real changes.
    EXPECT_GT(gained, 1000);
    EXPECT_GT(lost, 0);
}

TEST_F(NoSurveyTaskRun, AxlebreakerChangesOnlyRoadMudTrailAndRoughBits)
{
    run("axlebreaker",
        {"--seed", "3", "--chance", "60", "--grouping", "2", "--no-strict", "--mud", "--trail", "--rough"});
    expectOnlyTheseSectionsRewritten({Section::AttributeRecords});

    // Grouping 2: roads are converted on mask 3. With mud added a converted
    // road is never clear, so Rough goes to exactly the hexes that were clear
    // and touch a converted road.
    const auto masks = masksOfRun(3, 60, false);
    const hexgrid::SelectionMask& mask = masks->masks[3];
    const std::vector<uint8_t>& was = input.payloadOf(Section::AttributeRecords);
    const std::vector<uint8_t>& now = output.payloadOf(Section::AttributeRecords);
    // Reads the input map, not the output, where a converted road is already gone. The answer for
    // a neighbour is therefore the same whichever hex is visited first.
    const auto converted = [&](int h) { return recordOf(was, h).hasSecondaryRoad() && marked(mask, h); };
    int convertedCount = 0;
    int roughened = 0;
    int roadsKept = 0;
    for (int h = 0; h < HexCount; ++h) {
        SCOPED_TRACE("hex " + std::to_string(h));
        const auto before = recordOf(was, h);
        const auto after = recordOf(now, h);
        bool touchesConverted = false;
        // The test for OffMap must come first: a hex at the edge has neighbours that are no hex,
        // and && keeps that value from being used as an index.
        for (const int n : hexgrid::FindNeighbours(h))
            touchesConverted |= n != hexgrid::OffMap && converted(n);
        // All four are equalities, so they fail on a missing change as well as on an extra one. A
        // converted hex loses its road and has mud and trail; bits set before stay set.
        ASSERT_EQ(after.hasSecondaryRoad(), before.hasSecondaryRoad() && !converted(h));
        ASSERT_EQ(after.hasMud(), before.hasMud() || converted(h));
        ASSERT_EQ(after.hasTrail(), before.hasTrail() || converted(h));
        ASSERT_EQ(after.hasRough(), before.hasRough() || (before.isClearHex() && touchesConverted));
        convertedCount += converted(h);
        roughened += after.hasRough() && !before.hasRough();
        roadsKept += after.hasSecondaryRoad();
    }
    EXPECT_GT(convertedCount, 0);
    EXPECT_GT(roughened, 0);
    // Some roads must survive, or the mask's part in choosing them would go untested.
    EXPECT_GT(roadsKept, 0);
}

TEST_F(NoSurveyTaskRun, HazemakerChangesOnlySmokeAndTheWind)
{
    run("hazemaker", {"--seed", "5", "--chance", "30", "--grouping", "4", "--strict", "--add", "--extra", "--remove",
                      "--density", "60", "--wind", "NE"});
    expectOnlyTheseSectionsRewritten({Section::SmokeLayer, Section::AttributeRecords, Section::Scenario});

    // Grouping 4 with all three boxes: added from mask 5, extra from mask 4,
    // removed from mask 3, in both smoke sections.
    const auto masks = masksOfRun(5, 30, true);
    // In these tests the first mask has the number of the grouping plus one, and each further box
    // takes the next lower: 4 gives 5, 4 and 3 here, as 3 gave 4 and 3 for Daubster.
    const hexgrid::SelectionMask& addMask = masks->masks[5];
    const hexgrid::SelectionMask& extraMask = masks->masks[4];
    const hexgrid::SelectionMask& removeMask = masks->masks[3];

    const mapfile::ImageLayer oldImages(const_cast<uint8_t*>(input.payloadOf(Section::SmokeLayer).data()));
    const mapfile::ImageLayer newImages(const_cast<uint8_t*>(output.payloadOf(Section::SmokeLayer).data()));
    int imagesRemoved = 0;
    int imagesKept = 0;
    for (int h = 0; h < HexCount; ++h) {
        // Only a hex that had an image can lose one. Elsewhere the code must equal the old one, so
        // an image that appears on an added hex fails too.
        const bool removes = oldImages.hasImage(h) && marked(removeMask, h);
        ASSERT_EQ(newImages.code(h), removes ? mapfile::NoImage : oldImages.code(h)) << "hex " << h;
        imagesRemoved += removes;
        imagesKept += newImages.hasImage(h);
    }
    EXPECT_GT(imagesRemoved, 0);
    EXPECT_GT(imagesKept, 0);

    const std::vector<uint8_t>& was = input.payloadOf(Section::AttributeRecords);
    const std::vector<uint8_t>& now = output.payloadOf(Section::AttributeRecords);
    int rose = 0;
    int fell = 0;
    for (int h = 0; h < HexCount; ++h) {
        SCOPED_TRACE("hex " + std::to_string(h));
        // Byte 9 of the 20-byte record holds the smoke level; for hex 2 that is byte 49. As int,
        // the levels can go to std::min together with a plain 1.
        const int before = was[20 * h + 9];
        const int after = now[20 * h + 9];
        // The three cases below do not overlap. A hex marked both for adding and for removal falls
        // in none, since its level may move either way.
        const bool adds = marked(addMask, h) || marked(extraMask, h);
        if (!adds && !marked(removeMask, h)) {
            ASSERT_EQ(after, before);
        }
        // A level of 40 may end anywhere from 1 to 40, while 0 has to stay 0, as min(0, 1) is 0.
        if (!adds && marked(removeMask, h)) {
            ASSERT_LE(after, before);
            ASSERT_GE(after, std::min(before, 1)) << "below Density 100 removal never clears a level";
        }
        // Adding stays below 100, so a level of 99 must remain 99. Levels already at 100 or more
        // are left out, because the upper bound could not hold for them.
        if (adds && !marked(removeMask, h) && before < 100) {
            ASSERT_GE(after, before);
            ASSERT_LT(after, 100);
        }
        rose += after > before;
        fell += after < before;
    }
    EXPECT_GT(rose, 1000);
    EXPECT_GT(fell, 0);

    const std::vector<uint8_t>& oldScenario = input.payloadOf(Section::Scenario);
    // Changing one byte in a copy of the old payload and comparing the whole also shows that no
    // other scenario byte moved.
    std::vector<uint8_t> expectedScenario = oldScenario;
    expectedScenario[mapfile::WindDirectionOffset] = static_cast<uint8_t>(mapfile::WindDirection::NE);
    EXPECT_EQ(output.payloadOf(Section::Scenario), expectedScenario);
}

TEST_F(NoSurveyTaskRun, ChanceZeroCopiesTheMapAsStoredButHazemakerStillWritesTheWind)
{
    struct Case {
        const char* task;
        std::vector<std::string> options;
    };
    const Case cases[] = {
        {"daubster", {"--add", "--remove"}},
        {"axlebreaker", {"--mud", "--trail", "--rough"}},
        {"hazemaker", {"--add", "--extra", "--remove", "--density", "100", "--wind", "SW"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.task);
        // Built anew for each case, so one task's options do not reach the next.
        std::vector<std::string> options = {"--seed", "9", "--chance", "0"};
        options.insert(options.end(), c.options.begin(), c.options.end());
        run(c.task, options);
        // The std::string makes this a comparison of text; two const char* would be compared by
        // address.
        if (std::string(c.task) != "hazemaker") {
            EXPECT_EQ(readBytes(outputPath), readBytes(SampleMap)) << "the output is the input, byte for byte";
            continue;
        }
        // No hex is selected at chance 0, even with density 100, so the smoke layer and the
        // attribute records must stay as stored. The wind does not depend on the masks and is
        // still written.
        expectOnlyTheseSectionsRewritten({Section::Scenario});
        std::vector<uint8_t> expectedScenario = input.payloadOf(Section::Scenario);
        expectedScenario[mapfile::WindDirectionOffset] = static_cast<uint8_t>(mapfile::WindDirection::SW);
        EXPECT_EQ(output.payloadOf(Section::Scenario), expectedScenario);
    }
}

} // namespace
} // namespace rutmire::cli
