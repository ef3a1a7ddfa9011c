// The colours a designer must tell apart stay apart for normal vision and as
// seen with deuteranopia, protanopia and tritanopia: the marks on the ground
// they sit on, mud, rough ground and trails, and the change kinds that a run
// makes together or that undo each other, on the faded map.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "colour_vision.h"
#include "render_fixture.h"
#include "render/change_colours.h"
#include "render/picture_plan.h"

namespace rutmire::render {
namespace {

using testing::seen;
using testing::seenDistance;
using testing::Vision;
using testing::visionName;
using testing::Visions;

// Delta E below which two colours side by side start to look alike. The map's
// marks are single dots, so they need more than the changes, which fill hexes.
constexpr double MarkDistance = 20;
constexpr double ChangeDistance = 14;

struct Pair {
    std::string what;
    Rgb a, b;
};

void expectApart(const std::vector<Pair>& pairs, double least)
{
    for (const Pair& p : pairs)
        for (const Vision vision : Visions) {
            SCOPED_TRACE(p.what + ", " + visionName(vision));
            EXPECT_GE(seenDistance(p.a, p.b, vision), least) << p.a << " and " << p.b;
        }
}

constexpr Mark Marks[]{Mark::Impassable, Mark::Walls, Mark::Mud, Mark::Trail};

TEST(ColourVision, TheSimulationKeepsGreyAndMergesRedWithGreenForRedGreenBlindness)
{
    // The check's own footing: greys look the same to everyone, and the
    // red-green pair that deuteranopes and protanopes confuse comes out close.
    for (const Vision vision : Visions) {
        SCOPED_TRACE(visionName(vision));
        const Rgb grey = seen(Rgb{128, 128, 128}, vision);
        EXPECT_NEAR(grey.r, 128, 2);
        EXPECT_NEAR(grey.g, 128, 2);
        EXPECT_NEAR(grey.b, 128, 2);
    }
    const Rgb red{200, 90, 40}, green{120, 130, 40};
    EXPECT_GT(seenDistance(red, green, Vision::Normal), 30);
    EXPECT_LT(seenDistance(red, green, Vision::Deuteranopia), 12);
    EXPECT_LT(seenDistance(red, green, Vision::Protanopia), 12);
}

TEST(ColourVision, MudRoughGroundAndTrailsStayApart)
{
    expectApart({{"mud on rough ground", Palette::Mud, Palette::Rough},
                 {"mud and a trail", Palette::Mud, Palette::Trail},
                 {"a trail on rough ground", Palette::Trail, Palette::Rough}},
                MarkDistance);
}

TEST(ColourVision, EveryMarkStandsOutOnEveryGroundAndCoverAndFromTheOtherMarks)
{
    std::vector<Pair> pairs;
    for (const Mark mark : Marks) {
        for (int g = 0; g < GroundKinds; ++g)
            // Mud is not drawn on swamp, which carries it as a rule.
            if (!(mark == Mark::Mud && Ground(g) == Ground::Swamp))
                pairs.push_back({std::string(markName(mark)) + " on " + std::string(groundName(Ground(g))),
                                 markColour(mark), groundColour(Ground(g))});
        for (const Cover cover : {Cover::Woods, Cover::Road})
            pairs.push_back({std::string(markName(mark)) + (cover == Cover::Woods ? " in woods" : " on a road"),
                             markColour(mark), coverColour(cover)});
        for (const Mark other : Marks)
            if (other > mark)
                pairs.push_back({std::string(markName(mark)) + " and " + std::string(markName(other)), markColour(mark),
                                 markColour(other)});
    }
    expectApart(pairs, MarkDistance);
}

// Kinds a designer compares in one picture: those that undo each other,
// the marks of the ground, the woods' kinds, and what Axlebreaker does.
const std::vector<std::vector<Change>>& kindsSeenTogether()
{
    static const std::vector<std::vector<Change>> groups{
        {Change::MudGained, Change::MudLost},
        {Change::SmokeUp, Change::SmokeDown},
        {Change::TreesAdded, Change::TreesRemoved, Change::TreesRetyped, Change::DensityChanged},
        {Change::MudGained, Change::RoughAdded, Change::TrailAdded, Change::WaterRemoved},
        {Change::ImpassableAdded, Change::WallsAdded},
        {Change::RoadLost, Change::MudGained, Change::SmokeUp, Change::TreesAdded},
    };
    return groups;
}

TEST(ColourVision, ChangeKindsSeenTogetherStayApart)
{
    std::vector<Pair> pairs;
    for (const auto& group : kindsSeenTogether())
        for (size_t i = 0; i < group.size(); ++i)
            for (size_t j = i + 1; j < group.size(); ++j)
                pairs.push_back({std::string(changeName(group[i])) + " and " + std::string(changeName(group[j])),
                                 changeColour(group[i]), changeColour(group[j])});
    // Raising and lowering tint the faded map: tinted summer ground.
    const Rgb faded = fadedColour(Palette::Summer);
    pairs.push_back({"raised and lowered", blend(faded, changeColour(Change::Raised), TintShare),
                     blend(faded, changeColour(Change::Lowered), TintShare)});
    expectApart(pairs, ChangeDistance);
}

TEST(ColourVision, EveryChangeStandsOutOnTheFadedMap)
{
    const Rgb grounds[]{Palette::Summer, Palette::Winter,       Palette::Desert, Palette::Jungle,
                        Palette::Rough,  Palette::RoughTheatre, Palette::Woods,  Palette::Road};
    std::vector<Pair> pairs;
    for (int k = 0; k < ChangeKinds; ++k) {
        if (isTintChange(Change(k)))
            continue;
        for (const Rgb ground : grounds)
            pairs.push_back({std::string(changeName(Change(k))) + " on the faded map", changeColour(Change(k)),
                             fadedColour(ground)});
    }
    expectApart(pairs, ChangeDistance);
}

} // namespace
} // namespace rutmire::render
