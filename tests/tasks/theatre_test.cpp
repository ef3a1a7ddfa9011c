/*
 * Builds synthetic base layers and checks which climate DetectTheatre picks from the image codes
 * in them. Each layer mixes at most two codes, so the expected counts follow from the split alone.
 * The counts live in the TheatreState passed in and carry over from call to call, so one test
 * starts each case with a new state and the other reuses one on purpose.
 */
#include <gtest/gtest.h>

#include <vector>

#include "task_fixture.h"
#include "mapfile/climate.h"
#include "mapfile/image_code.h"
#include "tasks/theatre.h"

namespace rutmire::tasks {
namespace {

using mapfile::Climate;
using mapfile::ImageCode;
using mapfile::makeImageCode;

// A base layer whose first `split` hexes carry code a and the rest code b.
std::vector<uint8_t> baseLayer(ImageCode a, ImageCode b, int split)
{
    // Two bytes for each of the 24000 hexes.
    std::vector<uint8_t> bytes(48000);
    for (int h = 0; h < 24000; ++h) {
        const ImageCode c = h < split ? a : b;
        // Low byte first: hex 5 fills bytes 10 and 11.
        bytes[2 * h] = c.low;
        bytes[2 * h + 1] = c.high;
    }
    return bytes;
}

TEST(Theatre, DecidesTheLargestCountWithTiesToTheEarlierClimate)
{
    struct Case {
        const char* what;
        ImageCode a;
        ImageCode b;
        int split;
        Climate theatre;
        uint8_t code;
    };
    // A split of 12000 leaves 12000 hexes on each side, an exact tie when the two codes belong to
    // different climates. Where nothing is counted, all climates tie at zero and Summer, the
    // earliest, wins. The 13000 split gives Summer 13000 against Winter's 11000, so that case does
    // not rest on the tie rule.
    const Case cases[] = {
        {"all summer", makeImageCode(0, 3), makeImageCode(1, 40), 12000, Climate::Summer, 4},
        {"all winter", makeImageCode(10, 3), makeImageCode(11, 40), 12000, Climate::Winter, 21},
        {"all desert", makeImageCode(20, 3), makeImageCode(21, 40), 12000, Climate::Desert, 39},
        {"all jungle", makeImageCode(70, 3), makeImageCode(71, 40), 12000, Climate::Jungle, 119},
        {"all rough", makeImageCode(76, 3), makeImageCode(77, 40), 12000, Climate::Rough, 123},
        {"summer ties winter", makeImageCode(0, 0), makeImageCode(10, 0), 12000, Climate::Summer, 4},
        {"winter ties rough", makeImageCode(10, 0), makeImageCode(76, 0), 12000, Climate::Winter, 21},
        {"jungle ties rough", makeImageCode(70, 0), makeImageCode(76, 0), 12000, Climate::Jungle, 119},
        {"one desert hex among uncounted pages", makeImageCode(21, 0), makeImageCode(2, 0), 1, Climate::Desert, 39},
        {"no image anywhere counts nothing", mapfile::NoImage, mapfile::NoImage, 0, Climate::Summer, 4},
        {"pages 256 and 257 wrap to summer", ImageCode{0x00, 0xFA}, makeImageCode(10, 0), 13000, Climate::Summer, 4},
        {"pages 2, 12, 18 and 72 count nowhere", makeImageCode(12, 0), makeImageCode(72, 9), 12000, Climate::Summer, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Must be new for each case, or the previous case's counts would add to this one's.
        TheatreState state;
        std::vector<uint8_t> bytes = baseLayer(c.a, c.b, c.split);
        DetectTheatre(state, testing::payloadOf(bytes));
        EXPECT_EQ(state.theatre, c.theatre);
        EXPECT_EQ(mapfile::climateFacts(*state.theatre).hexCode, c.code);
        EXPECT_TRUE(state.detectedThisRun);
    }
}

TEST(Theatre, CountsAccumulateOverTwoBaseLayers)
{
    TheatreState state;
    // Page 2 counts for no climate, so the other 14000 hexes leave the totals alone.
    std::vector<uint8_t> winter = baseLayer(makeImageCode(10, 0), makeImageCode(2, 0), 10000);
    std::vector<uint8_t> desert = baseLayer(makeImageCode(20, 0), makeImageCode(2, 0), 6000);
    DetectTheatre(state, testing::payloadOf(desert));
    EXPECT_EQ(state.theatre, Climate::Desert);
    DetectTheatre(state, testing::payloadOf(winter));
    EXPECT_EQ(state.theatre, Climate::Winter);
    EXPECT_EQ(state.counts[1], 10000);
    // The winter layer holds no desert hexes, so 6000 here shows that the second call kept the
    // first call's counts; the Winter verdict alone would also come out if they were reset.
    EXPECT_EQ(state.counts[2], 6000);
}

} // namespace
} // namespace rutmire::tasks
