// What differs between two maps, counted by kind, with no picture drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <numeric>
#include <string>

#include "changes/map_comparison.h"
#include "hexgrid/random_source.h"
#include "support/map_draft.h"

namespace rutmire::changes {
namespace {

using rutmire::testing::generatedDraft;
using rutmire::testing::MapDraft;

// Many hexes changed at random, in every section and by every kind: the
// counts of the marks add up to the hexes whose bytes differ, each hex is
// counted under its mark, and every kind found is counted at least as often.
TEST(MapComparison, TheLegendCountsAddUpToTheHexesThatDiffer)
{
    const MapDraft before = generatedDraft(1941);
    MapDraft after = before;
    hexgrid::RandomSource random(99);
    for (int k = 0; k < 3000; ++k) {
        const int hex = random.RandomInt(hexgrid::HexCount);
        switch (random.RandomInt(6)) {
        case 0:
            after.record(hex).bytes()[random.RandomInt(20)] ^= static_cast<uint8_t>(1 << random.RandomInt(8));
            break;
        case 1:
            after.layer(2 + random.RandomInt(6))
                .setCode(hex, mapfile::makeImageCode(random.RandomInt(80), random.RandomInt(250)));
            break;
        case 2: after.hexCodes[static_cast<size_t>(hex)] ^= 1; break;
        case 3: after.imageLists[14 * static_cast<size_t>(hex) + 2] ^= 1; break;
        case 4: after.record(hex).setElevation(static_cast<int16_t>(after.record(hex).elevation() + 30)); break;
        case 5: after.record(hex).setSmokeLevel(static_cast<uint8_t>(random.RandomInt(101))); break;
        }
    }
    int differing = 0;
    for (int hex = 0; hex < hexgrid::HexCount; ++hex) {
        bool differs = false;
        for (int32_t type = 2; type <= 7; ++type)
            differs = differs || before.code(type, hex) != after.code(type, hex);
        differs =
            differs || !std::equal(before.attributes.begin() + 20 * hex, before.attributes.begin() + 20 * hex + 20,
                                   after.attributes.begin() + 20 * hex);
        differs =
            differs || !std::equal(before.imageLists.begin() + 14 * hex, before.imageLists.begin() + 14 * hex + 14,
                                   after.imageLists.begin() + 14 * hex);
        differs = differs || before.hexCodes[static_cast<size_t>(hex)] != after.hexCodes[static_cast<size_t>(hex)];
        differing += differs;
    }
    ASSERT_GT(differing, 2000);

    const MapComparison comparison = compareMaps(before.layers(), after.layers());
    EXPECT_EQ(comparison.changedHexes, differing);
    EXPECT_EQ(std::accumulate(comparison.markedCounts.begin(), comparison.markedCounts.end(), 0), differing);
    std::array<int, ChangeKinds> marks{};
    std::array<int, ChangeKinds> found{};
    for (int hex = 0; hex < hexgrid::HexCount; ++hex) {
        if (!comparison.changed(hex))
            continue;
        ++marks[static_cast<size_t>(comparison.mark(hex))];
        // A hex is marked by the first kind found at it.
        const ChangeSet set = comparison.changes[static_cast<size_t>(hex)];
        EXPECT_EQ(static_cast<int>(comparison.mark(hex)), std::countr_zero(set));
        for (int k = 0; k < ChangeKinds; ++k)
            found[static_cast<size_t>(k)] += (set >> k) & 1;
    }
    EXPECT_EQ(marks, comparison.markedCounts);
    EXPECT_EQ(found, comparison.changeCounts);
    for (int k = 0; k < ChangeKinds; ++k)
        EXPECT_GE(comparison.changeCounts[static_cast<size_t>(k)], comparison.markedCounts[static_cast<size_t>(k)]);
    // Raising and smoke were made in hundreds of hexes.
    EXPECT_GT(comparison.changeCounts[static_cast<size_t>(Change::Raised)], 300);
    EXPECT_GT(comparison.changeCounts[static_cast<size_t>(Change::SmokeUp)] +
                  comparison.changeCounts[static_cast<size_t>(Change::SmokeDown)],
              300);

    const std::string text = describeComparison(comparison);
    EXPECT_EQ(text.rfind("hexes that differ: " + std::to_string(differing) + "\n", 0), 0u) << text;
    EXPECT_NE(
        text.find("  raised: " + std::to_string(comparison.changeCounts[static_cast<size_t>(Change::Raised)]) + " ("),
        std::string::npos)
        << text;
}

} // namespace
} // namespace rutmire::changes
