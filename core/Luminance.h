#pragma once
// The grey level of a colour pixel, in one place for every rule that needs
// one.
//
// Luminance is the rule of the output's grey and black-and-white modes:
// L = (21 red + 71 green + 8 blue) div 100. LuminanceSum is 100 L before the
// division, for code that compares against a threshold times 100 (L >= T
// exactly when the sum >= 100 T, since the division only drops the fraction)
// or divides in its own way.
//
// Rec601Luminance is the TIFF writer's own rule for the 1-bit copy of a
// colour page stored as bilevel output: (299 red + 587 green + 114 blue)
// / 1000, rounded to nearest. It differs from Luminance (a saturated blue is
// 29 there and 20 here), and files written through it must keep their bytes,
// so it stays a rule of its own.
#include <cstdint>

inline constexpr uint32_t kLuminanceRed = 21;
inline constexpr uint32_t kLuminanceGreen = 71;
inline constexpr uint32_t kLuminanceBlue = 8;

constexpr uint32_t LuminanceSum(uint32_t red, uint32_t green, uint32_t blue)
{
    return kLuminanceRed * red + kLuminanceGreen * green + kLuminanceBlue * blue;
}

constexpr int Luminance(int red, int green, int blue)
{
    return int(LuminanceSum(uint32_t(red), uint32_t(green), uint32_t(blue)) / 100);
}

constexpr int Rec601Luminance(int red, int green, int blue)
{
    return int((uint32_t(red) * 299 + uint32_t(green) * 587 + uint32_t(blue) * 114 + 500) / 1000);
}
