// Section type 37, the scenario section. Only the wind direction byte at
// offset 103 is used; the game heeds it in scenarios, not in plain maps.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace rutmire::mapfile {

constexpr int32_t WindDirectionOffset = 103;

// Positions in the "Wind from:" list.
enum class WindDirection : uint8_t { W = 0, NW = 1, NE = 2, E = 3, SE = 4, SW = 5 };

inline constexpr std::array<std::string_view, 6> WindDirectionNames{"W", "NW", "NE", "E", "SE", "SW"};

// "W" ... "SW", matched exactly; nullopt for anything else.
inline std::optional<WindDirection> windDirectionFromName(std::string_view name)
{
    for (size_t i = 0; i < WindDirectionNames.size(); ++i)
        if (WindDirectionNames[i] == name)
            return static_cast<WindDirection>(i);
    return std::nullopt;
}

} // namespace rutmire::mapfile
