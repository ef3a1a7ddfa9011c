// How the pictures' colours look to designers with the common forms of
// colour blindness, for the tests: the simulation of Machado, Oliveira and
// Fernandes (2009) at full severity, applied to linear RGB, and the distance
// of two colours as a person sees them (CIE 1976 Delta E in CIELAB, D65).
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "render/hex_look.h"

namespace rutmire::render::testing {

enum class Vision { Normal, Deuteranopia, Protanopia, Tritanopia };
constexpr std::array<Vision, 4> Visions{Vision::Normal, Vision::Deuteranopia, Vision::Protanopia, Vision::Tritanopia};

inline std::string visionName(Vision vision)
{
    switch (vision) {
    case Vision::Normal: return "normal";
    case Vision::Deuteranopia: return "deuteranopia";
    case Vision::Protanopia: return "protanopia";
    case Vision::Tritanopia: return "tritanopia";
    }
    return "";
}

using Matrix = std::array<std::array<double, 3>, 3>;

// The published matrices, severity 1.0.
inline const Matrix& visionMatrix(Vision vision)
{
    static const Matrix normal{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    static const Matrix deuteranopia{
        {{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}};
    static const Matrix protanopia{
        {{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}};
    static const Matrix tritanopia{
        {{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}};
    switch (vision) {
    case Vision::Normal: break;
    case Vision::Deuteranopia: return deuteranopia;
    case Vision::Protanopia: return protanopia;
    case Vision::Tritanopia: return tritanopia;
    }
    return normal;
}

inline double linearFromSrgb(uint8_t channel)
{
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

inline uint8_t srgbFromLinear(double linear)
{
    const double c = std::clamp(linear, 0.0, 1.0);
    const double s = c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
    return static_cast<uint8_t>(std::lround(s * 255));
}

// The colour as seen with `vision`, in linear RGB clamped to 0..1.
inline std::array<double, 3> seenLinear(Rgb colour, Vision vision)
{
    const std::array<double, 3> in{linearFromSrgb(colour.r), linearFromSrgb(colour.g), linearFromSrgb(colour.b)};
    const Matrix& m = visionMatrix(vision);
    std::array<double, 3> out{};
    for (size_t i = 0; i < 3; ++i)
        out[i] = std::clamp(m[i][0] * in[0] + m[i][1] * in[1] + m[i][2] * in[2], 0.0, 1.0);
    return out;
}

// The colour as seen with `vision`, back in sRGB: for simulated pictures.
inline Rgb seen(Rgb colour, Vision vision)
{
    const auto c = seenLinear(colour, vision);
    return Rgb{srgbFromLinear(c[0]), srgbFromLinear(c[1]), srgbFromLinear(c[2])};
}

inline std::array<double, 3> labOfLinear(const std::array<double, 3>& rgb)
{
    const double x = (0.4124 * rgb[0] + 0.3576 * rgb[1] + 0.1805 * rgb[2]) / 0.95047;
    const double y = 0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2];
    const double z = (0.0193 * rgb[0] + 0.1192 * rgb[1] + 0.9505 * rgb[2]) / 1.08883;
    auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// Delta E of the two colours as seen with `vision`.
inline double seenDistance(Rgb a, Rgb b, Vision vision)
{
    const auto la = labOfLinear(seenLinear(a, vision));
    const auto lb = labOfLinear(seenLinear(b, vision));
    return std::hypot(la[0] - lb[0], la[1] - lb[1], la[2] - lb[2]);
}

} // namespace rutmire::render::testing
