// The sets of image pages the tasks recognise. Membership is tested on the
// page byte (ImagePage).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

namespace rutmire::mapfile {

using PageSet = std::span<const uint8_t>;

// Base pages whose images 31..35 move to the next page when the map is raised.
inline constexpr std::array<uint8_t, 11> GroundPagesList{0, 2, 7, 10, 12, 14, 18, 20, 70, 72, 76};
// Pages of the images a raised hex may take into section type 3.
inline constexpr std::array<uint8_t, 12> RaisedPagesList{1, 3, 8, 11, 13, 15, 19, 21, 47, 71, 73, 77};
// Rough base images.
inline constexpr std::array<uint8_t, 8> RoughPagesList{2, 3, 12, 13, 18, 19, 72, 73};
// Images recorded as a hex's feature.
inline constexpr std::array<uint8_t, 11> FeaturePagesList{6, 34, 36, 37, 42, 43, 44, 45, 46, 54, 55};
// Tree images: 9 summer, 30 winter, 31 jungle and desert.
inline constexpr std::array<uint8_t, 3> TreePagesList{9, 30, 31};
// Swamp and marsh base images.
inline constexpr std::array<uint8_t, 3> SwampPagesList{5, 16, 57};
// A raised water hex whose feature lies here gets Rough instead of Mud.
inline constexpr std::array<uint8_t, 2> RoughWaterPagesList{37, 55};

inline constexpr PageSet GroundPages{GroundPagesList};
inline constexpr PageSet RaisedPages{RaisedPagesList};
inline constexpr PageSet RoughPages{RoughPagesList};
inline constexpr PageSet FeaturePages{FeaturePagesList};
inline constexpr PageSet TreePages{TreePagesList};
inline constexpr PageSet SwampPages{SwampPagesList};
inline constexpr PageSet RoughWaterPages{RoughWaterPagesList};

// True when `value` is one of the set's members; an empty set holds nothing.
constexpr bool isMember(int value, PageSet set) { return std::find(set.begin(), set.end(), value) != set.end(); }

} // namespace rutmire::mapfile
