#pragma once

#include "symbols/magnification.h"

#include <array>

// The label side's symbol geometry per magnification index 1..14, in hundredths of a
// millimetre. The module width is single precision on purpose: products such as H + 5X are
// formed from it and truncate accordingly. The main window's preview keeps tables of its own.

namespace symbols {

struct LabelMagnificationRow {
    float module_width; // X
    int bar_height;     // H
    int guard_height;   // G: H plus the digit row below the bars
    int font_size;      // points of the digits
};

inline constexpr std::array<LabelMagnificationRow, kMagnificationCount> kLabelMagnification{{
    {26.4f, 1828, 2074, 9},
    {28.1f, 1942, 2204, 9},
    {29.7f, 2057, 2334, 10},
    {33.0f, 2285, 2593, 11},
    {36.3f, 2514, 2852, 12},
    {39.6f, 2742, 3112, 13},
    {42.9f, 2971, 3371, 14},
    {46.2f, 3199, 3630, 15},
    {49.5f, 3428, 3890, 16},
    {52.8f, 3656, 4149, 17},
    {56.1f, 3885, 4408, 18},
    {59.4f, 4113, 4667, 19},
    {62.7f, 4342, 4927, 20},
    {66.0f, 4570, 5186, 21},
}};

// Quiet zone before the first module, in modules: EAN-13, EAN-8, UPC-A, UPC-E.
inline constexpr std::array<int, 4> kLabelQuietZoneModules{11, 7, 9, 9};

} // namespace symbols
