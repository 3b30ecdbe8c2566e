#pragma once

#include <array>

// The fourteen magnifications, indexed 1..14 (combo position + 1). The renderers keep their
// own geometry tables; these are the values every window shares.

namespace symbols {

inline constexpr int kMagnificationCount = 14;

inline constexpr std::array<double, kMagnificationCount> kMagnificationFactors{
    0.80, 0.85, 0.90, 1.00, 1.10, 1.20, 1.30, 1.40, 1.50, 1.60, 1.70, 1.80, 1.90, 2.00};

inline constexpr std::array<const char*, kMagnificationCount> kMagnificationTexts{
    "0.80", "0.85", "0.90", "1.00", "1.10", "1.20", "1.30",
    "1.40", "1.50", "1.60", "1.70", "1.80", "1.90", "2.00"};

// Default bar height in hundredths of a millimetre: 22.85 mm times the factor, to the nearest
// hundredth.
inline constexpr std::array<int, kMagnificationCount> kDefaultBarHeights{
    1828, 1942, 2057, 2285, 2514, 2742, 2971, 3199, 3428, 3656, 3885, 4113, 4342, 4570};

inline constexpr int kDefaultMagnificationIndex = 4; // "1.00"

} // namespace symbols
