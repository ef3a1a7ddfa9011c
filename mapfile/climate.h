// The five climates a map is drawn in, and what goes with each: its name, the
// pages of its open ground, the page of its trees and the hex code its open
// ground takes when raised. The map file does not store the climate; the
// tasks infer it from the base layer, the pictures colour its ground, and
// the map generator draws each climate from these pages.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "page_sets.h"

namespace rutmire::mapfile {

// In the order ties are decided when a map's climate is inferred.
enum class Climate : uint8_t { Summer, Winter, Desert, Jungle, Rough };
constexpr int ClimateCount = 5;

inline constexpr std::array<Climate, ClimateCount> AllClimates{
    Climate::Summer, Climate::Winter, Climate::Desert, Climate::Jungle, Climate::Rough,
};

struct ClimateFacts {
    Climate climate;
    // "summer", "winter", ...: what the designer reads and types.
    std::string_view name;
    // Open ground on the plain, and the same ground on a raised hex.
    uint8_t groundPage;
    uint8_t raisedPage;
    // The trees of the climate; jungle and desert share theirs.
    uint8_t treePage;
    // The code the climate's open ground takes when the map is raised; a
    // raised village hex takes it too, whatever village page it lies on.
    uint8_t hexCode;
};

// climate, name, ground page, raised page, tree page, hex code
inline constexpr std::array<ClimateFacts, ClimateCount> ClimateTable{{
    {Climate::Summer, "summer", 0, 1, 9, 4},
    {Climate::Winter, "winter", 10, 11, 30, 21},
    {Climate::Desert, "desert", 20, 21, 31, 39},
    {Climate::Jungle, "jungle", 70, 71, 31, 119},
    {Climate::Rough, "rough", 76, 77, 9, 123},
}};

// Each row stands at its climate's position, and its pages are among those
// the game treats as ground, raised ground and trees.
static_assert([] {
    for (int c = 0; c < ClimateCount; ++c) {
        const ClimateFacts& facts = ClimateTable[static_cast<size_t>(c)];
        if (facts.climate != AllClimates[static_cast<size_t>(c)] || !isMember(facts.groundPage, GroundPages) ||
            !isMember(facts.raisedPage, RaisedPages) || !isMember(facts.treePage, TreePages))
            return false;
    }
    return true;
}());

constexpr const ClimateFacts& climateFacts(Climate climate) { return ClimateTable[static_cast<size_t>(climate)]; }
constexpr std::string_view climateName(Climate climate) { return climateFacts(climate).name; }

// The climate of that name, matched exactly ("summer", not "Summer"); nullopt
// for anything else.
constexpr std::optional<Climate> climateFromName(std::string_view name)
{
    for (const ClimateFacts& facts : ClimateTable)
        if (facts.name == name)
            return facts.climate;
    return std::nullopt;
}

// The climate whose open ground, plain or raised, lies on `page`; nullopt
// for a page no climate owns (rough, swamp, villages, features, ...).
constexpr std::optional<Climate> climateOfPage(uint8_t page)
{
    for (const ClimateFacts& facts : ClimateTable)
        if (facts.groundPage == page || facts.raisedPage == page)
            return facts.climate;
    return std::nullopt;
}

} // namespace rutmire::mapfile
