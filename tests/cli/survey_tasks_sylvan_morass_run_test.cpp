// Sylvanwright and Morassifier run from the command line on the sample map,
// the output compared with the input section by section and hex by hex: the
// expected kinds of change happen (that no record field outside the task's
// own moves is checked for every task at once, in task_fields_test.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cli_runner.h"
#include "decoded_map.h"
#include "cli/cli.h"
#include "mapfile/attribute_record.h"
#include "mapfile/container.h"
#include "mapfile/image_code.h"
#include "mapfile/page_sets.h"
#include "mapfile/section_types.h"
#include "support/temp_folder.h"

namespace rutmire::cli {
namespace {

using mapfile::ImageCode;
using mapfile::ImageLayer;
namespace Section = mapfile::SectionType;

// Holds one run of the tool and both maps decoded from it. A test calls run() first, since log,
// input and output_ have nothing to compare until it has filled them.
struct SurveyTaskRun : testing::CliRunner {
    // Runs the task into out.dat and decodes input and output.
    void run(std::vector<std::string> args)
    {
        // The caller passes the task name first and its options after it. The first insert puts
        // the paths and --force behind the name, the second puts the subcommand in front, giving:
        // run sylvanwright <sample> <out.dat> --force --seed 5 and so on. An empty list would
        // break begin() + 1.
        const std::string output = (folder / "out.dat").string();
        args.insert(args.begin() + 1, {SampleMap, output, "--force"});
        args.insert(args.begin(), "run");
        ASSERT_EQ(cli(args), ExitDone) << err.str();
        log = out.str();
        input = decode(SampleMap);
        output_ = decode(output);
    }
    // The list names the sections the task may rewrite; their contents are left for the test
    // itself to check.
    void expectOtherSectionsAsStored(std::initializer_list<int32_t> owned)
    {
        expectOnlyTheseSectionsRewritten(input, output_, owned);
    }

    std::string log;
    DecodedMap input;
    DecodedMap output_;
};

// Clear means that no bit is set in the first four bytes of the record. The later bytes, such as
// cover and density, play no part, so a hex with a height can still be clear.
bool isClearHex(const uint8_t* record) { return (record[0] | record[1] | record[2] | record[3]) == 0; }
bool hasTrees(const uint8_t* record) { return (record[0] & mapfile::Attr::Trees) != 0; }

// The tree class of each summer image 0..35, coniferous stands 0 to deciduous 4.
constexpr int SummerTreeClass[36] = {4, 4, 2, 4, 4, 4, 0, 3, 0, 4, 4, 4, 4, 3, 4, 4, 1, 1,
                                     2, 1, 1, 3, 0, 0, 0, 0, 4, 2, 2, 1, 2, 2, 2, 2, 0, 2};

// Each hex is sorted by its record before and after the run into added, removed or kept trees, and
// each case has its own rules for the bytes and the image. The counters then show that every kind
// of change occurred, as the checks inside the loop would also pass on a map where nothing moved.
TEST_F(SurveyTaskRun, SylvanwrightChangesOnlyTreesTheirRecordsAndWoodsBits)
{
    run({"sylvanwright", "--seed", "5", "--chance", "50", "--grouping", "1", "--add", "--remove", "--hazardous",
         "--impassable", "--change-density", "--density", "60", "--prefer", "coniferous"});
    // The image checks below rest on summer: added trees must come from page 9, and the class
    // table covers that page's images only.
    EXPECT_NE(log.find("theatre: summer"), std::string::npos) << log;
    expectOtherSectionsAsStored({Section::TreeLayer, Section::AttributeRecords});

    const std::vector<uint8_t>& oldTrees = input.payloadOf(Section::TreeLayer);
    const std::vector<uint8_t>& newTrees = output_.payloadOf(Section::TreeLayer);
    const std::vector<uint8_t>& oldRecords = input.payloadOf(Section::AttributeRecords);
    const std::vector<uint8_t>& newRecords = output_.payloadOf(Section::AttributeRecords);
    // 24,000 hexes take 2 bytes each in the tree layer and 20 each in the records, hence 48,000
    // and 480,000. Whatever follows them in the payload must come through unchanged.
    ASSERT_GE(oldTrees.size(), 48000u);
    ASSERT_GE(oldRecords.size(), 480000u);
    EXPECT_TRUE(std::equal(oldTrees.begin() + 48000, oldTrees.end(), newTrees.begin() + 48000));
    EXPECT_TRUE(std::equal(oldRecords.begin() + 480000, oldRecords.end(), newRecords.begin() + 480000));

    int added = 0, removed = 0, retyped = 0, hazardous = 0, impassable = 0, thinned = 0;
    int summerRedrawn = 0;
    std::array<int, 5> summerClasses{};
    for (int h = 0; h < 24000; ++h) {
        SCOPED_TRACE("hex " + std::to_string(h));
        const uint8_t* was = oldRecords.data() + 20 * h;
        const uint8_t* now = newRecords.data() + 20 * h;
        const ImageCode oldImage{oldTrees[2 * h], oldTrees[2 * h + 1]};
        const ImageCode newImage{newTrees[2 * h], newTrees[2 * h + 1]};

        // This branch ends in continue, so added trees enter neither the hazardous and impassable
        // counts nor the class tally at the end.
        if (isClearHex(was) && hasTrees(now)) {
            // Added: a summer tree of the redrawn kind, cover 8, density 30.
            ++added;
            ASSERT_EQ(now[6], 8);
            ASSERT_EQ(now[8], 30);
            ASSERT_EQ(now[2] | now[3], 0) << "added trees are neither hazardous nor impassable";
            ASSERT_EQ(ImagePage(newImage), 9);
            ASSERT_LT(ImageIndex(newImage), 36);
            continue;
        }
        // A removed hex goes on to the checks of bytes 2 and 3, where a change is allowed because
        // it had trees, and leaves the loop at the test for no image.
        if (hasTrees(was) && !hasTrees(now)) {
            // Removed: the image, byte 6 and the density go together.
            ++removed;
            ASSERT_EQ(now[6], 0);
            ASSERT_EQ(now[8], 0);
            ASSERT_EQ(newImage, mapfile::NoImage);
        } else {
            // Trees gained on a hex that was not clear end up here and fail, so this also holds
            // the task to adding trees on clear hexes only.
            ASSERT_EQ(hasTrees(now), hasTrees(was));
            ASSERT_EQ(now[6], was[6]);
            // 60 is the --density of this run. The counter takes in any changed density, whether
            // it went up or down.
            ASSERT_TRUE(now[8] == was[8] || (hasTrees(was) && now[8] == 60));
            thinned += now[8] != was[8];
        }
        if (now[2] != was[2] || now[3] != was[3]) {
            ASSERT_TRUE(hasTrees(was)) << "only woods become hazardous or impassable";
        }
        hazardous += now[3] != was[3];
        impassable += now[2] != was[2];

        if (isNoImage(newImage))
            continue;
        if (newImage != oldImage) {
            // Any other image change is a redraw on the image's own page.
            ASSERT_TRUE(ImagePage(oldImage) == 9 || ImagePage(oldImage) == 30);
            ASSERT_EQ(ImagePage(newImage), ImagePage(oldImage));
            ASSERT_LT(ImageIndex(newImage), 36);
            ++retyped;
        }
        // Images that stayed the same are counted too, since a redraw can land on the index
        // already there. Index 6, for example, adds one to class 0 and index 7 one to class 3.
        if (ImagePage(newImage) == 9) {
            ++summerRedrawn;
            ++summerClasses[SummerTreeClass[ImageIndex(newImage)]];
        }
    }
    EXPECT_GT(added, 0);
    EXPECT_GT(removed, 0);
    EXPECT_GT(retyped, 0);
    EXPECT_GT(hazardous, 0);
    EXPECT_GT(impassable, 0);
    EXPECT_GT(thinned, 0);
    // Coniferous at Chance 50: classes 0, 1, 2 with 1/4, 1/6, 1/12 of the summer
    // trees, none of class 3 (its bound falls below Chance / 100), half class 4.
    ASSERT_GT(summerRedrawn, 200);
    // The shares of classes 0 to 2 add up to 1/2 and class 4 has the other half, which leaves
    // nothing for class 3. With 200 trees the standard deviation of a share of 0.5 is about 0.035,
    // so the margin of 0.08 is a little over two of them.
    EXPECT_EQ(summerClasses[3], 0);
    EXPECT_NEAR(static_cast<double>(summerClasses[0]) / summerRedrawn, 0.25, 0.08);
    EXPECT_NEAR(static_cast<double>(summerClasses[4]) / summerRedrawn, 0.5, 0.08);
}

// Swamp is recognised in two separate ways: by the page of the base image, which governs the tree
// layer, and by the record, which governs the walls. A hex may be swamp in one way and not in the
// other.
TEST_F(SurveyTaskRun, MorassifierRaisesSwampImagesAndWallsSwampHexesOnly)
{
    run({"morassifier", "--seed", "9", "--chance", "50"});
    expectOtherSectionsAsStored({Section::TreeLayer, Section::AttributeRecords});

    const std::vector<uint8_t>& base = input.payloadOf(Section::BaseLayer);
    const std::vector<uint8_t>& oldTrees = input.payloadOf(Section::TreeLayer);
    const std::vector<uint8_t>& newTrees = output_.payloadOf(Section::TreeLayer);
    const std::vector<uint8_t>& oldRecords = input.payloadOf(Section::AttributeRecords);
    const std::vector<uint8_t>& newRecords = output_.payloadOf(Section::AttributeRecords);
    EXPECT_TRUE(std::equal(oldTrees.begin() + 48000, oldTrees.end(), newTrees.begin() + 48000));
    EXPECT_TRUE(std::equal(oldRecords.begin() + 480000, oldRecords.end(), newRecords.begin() + 480000));

    int swampImages = 0, raised = 0, swampRecords = 0, walled = 0, bothWays = 0;
    for (int h = 0; h < 24000; ++h) {
        SCOPED_TRACE("hex " + std::to_string(h));
        const ImageCode baseCode{base[2 * h], base[2 * h + 1]};
        const bool swampImage = !isNoImage(baseCode) && mapfile::isMember(ImagePage(baseCode), mapfile::SwampPages);
        const ImageCode oldImage{oldTrees[2 * h], oldTrees[2 * h + 1]};
        const ImageCode newImage{newTrees[2 * h], newTrees[2 * h + 1]};
        // The check runs one way only: a changed image must lie on swamp, while unchanged swamp is
        // fine because the mask may have passed it over.
        if (newImage != oldImage) {
            ASSERT_TRUE(swampImage);
            ASSERT_EQ(newImage, baseCode) << "the base image, byte for byte";
        }

        const uint8_t* was = oldRecords.data() + 20 * h;
        const uint8_t* now = newRecords.data() + 20 * h;
        // A swamp record needs the mud bit and a negative signed 16-bit value at byte 6: mud with
        // -1 counts, mud with 0 does not.
        const bool swampRecord = (was[1] & mapfile::Attr::Mud) && mapfile::readInt16(was + 6) < 0;
        const bool gotWalls = now[3] != was[3];
        if (gotWalls) {
            ASSERT_TRUE(swampRecord);
            ASSERT_EQ(now[3], was[3] | mapfile::Attr::BocageAndWall);
        }
        swampImages += swampImage;
        raised += newImage != oldImage;
        swampRecords += swampRecord;
        walled += gotWalls;
        // One mask for both steps: a hex swamp both ways that gets its walls
        // also gets the image (unless it showed that image already).
        const bool walledAlready = (was[3] & mapfile::Attr::BocageAndWall) == mapfile::Attr::BocageAndWall;
        // Hexes that already had both wall bits, or already showed the base image, are left out:
        // there a selected hex would look unchanged on one side and the two results could not be
        // compared.
        if (swampImage && swampRecord && !walledAlready && oldImage != baseCode) {
            ++bothWays;
            ASSERT_EQ(gotWalls, newImage != oldImage);
        }
    }
    EXPECT_GT(raised, 0);
    EXPECT_LT(raised, swampImages) << "Chance 50 leaves some swamp as it was";
    EXPECT_GT(walled, 0);
    // Swamp records that had their walls before the run count in swampRecords but not in walled.
    EXPECT_LT(walled, swampRecords);
    EXPECT_GT(bothWays, 0);
}

// At Chance 100 the outcome doesn't hang on the draws, so the expected sections can be built from
// the input alone and compared whole, including any bytes after the last hex.
TEST_F(SurveyTaskRun, MorassifierAtChanceHundredChangesEverySwampHex)
{
    run({"morassifier", "--seed", "1", "--chance", "100"});
    const std::vector<uint8_t>& base = input.payloadOf(Section::BaseLayer);
    std::vector<uint8_t> expectedTrees = input.payloadOf(Section::TreeLayer);
    std::vector<uint8_t> expectedRecords = input.payloadOf(Section::AttributeRecords);
    for (int h = 0; h < 24000; ++h) {
        const ImageCode baseCode{base[2 * h], base[2 * h + 1]};
        // The layer object writes through the pointer into expectedTrees, so the temporary is
        // enough to change the vector compared below.
        if (!isNoImage(baseCode) && mapfile::isMember(ImagePage(baseCode), mapfile::SwampPages))
            ImageLayer(expectedTrees.data()).setCode(h, baseCode);
        uint8_t* record = expectedRecords.data() + 20 * h;
        if ((record[1] & mapfile::Attr::Mud) && mapfile::readInt16(record + 6) < 0)
            record[3] |= mapfile::Attr::BocageAndWall;
    }
    EXPECT_EQ(output_.payloadOf(Section::TreeLayer), expectedTrees);
    EXPECT_EQ(output_.payloadOf(Section::AttributeRecords), expectedRecords);
}

} // namespace
} // namespace rutmire::cli
