#pragma once

#include "symbols/symbol_type.h"

#include <array>
#include <cmath>

// The magnification rows of the main window's symbol preview. The label-side renderer keeps
// tables of its own; neither reads the other's. Lengths in hundredths of a millimetre.

namespace symbols {

struct PreviewMagnificationRow {
    double factor;
    float module_width;     // X, held in single precision as the painters use it
    float width_correction; // c, the bar-width correction of the characters 1, 2, 7 and 8
    int digit_font_size;    // points
    int default_bar_height; // H
    double small_text_drop; // in modules X, below the bar bottoms
    // By SymbolType: the box that centres the symbol in the canvas, and the nominal symbol
    // width with its quiet zones.
    std::array<int, 4> centring_width;
    std::array<int, 4> centring_height;
    std::array<int, 4> nominal_width;
};

// Columns by type: EAN-13, EAN-8, UPC-A, UPC-E.
inline constexpr std::array<PreviewMagnificationRow, 14> kPreviewMagnificationRows{{
    {0.80,
     26.4f,
     2.0f,
     9,
     1828,
     2.5,
     {2600, 2000, 2600, 1200},
     {2400, 2400, 2400, 2400},
     {2983, 2138, 2983, 1769}},
    {0.85,
     28.1f,
     2.2f,
     9,
     1942,
     2.5,
     {2800, 2100, 2800, 1300},
     {2600, 2600, 2600, 2600},
     {3170, 2272, 3170, 1879}},
    {0.90,
     29.7f,
     2.3f,
     11,
     2057,
     2.5,
     {3000, 2200, 3000, 1400},
     {2800, 2800, 2800, 2800},
     {3356, 2406, 3356, 1990}},
    {1.00,
     33.0f,
     2.5f,
     12,
     2285,
     2.5,
     {3200, 2400, 3200, 1600},
     {3100, 3000, 3100, 3000},
     {3729, 2673, 3729, 2211}},
    {1.10,
     36.3f,
     2.8f,
     13,
     2514,
     2.5,
     {3500, 2700, 3500, 1800},
     {3200, 3200, 3200, 3200},
     {4101, 2940, 4101, 2432}},
    {1.20,
     39.6f,
     3.0f,
     14,
     2742,
     2.5,
     {3800, 2900, 3800, 2000},
     {3400, 3400, 3400, 3400},
     {4475, 3208, 4475, 2653}},
    {1.30,
     42.9f,
     3.3f,
     15,
     2971,
     2.5,
     {4200, 3100, 4200, 2200},
     {3600, 3600, 3600, 3600},
     {4848, 3475, 4848, 2874}},
    {1.40,
     46.2f,
     3.6f,
     16,
     3199,
     2.5,
     {4500, 3300, 4500, 2400},
     {3800, 3800, 3800, 3800},
     {5221, 3742, 5221, 3095}},
    {1.50,
     49.5f,
     3.8f,
     17,
     3428,
     2.0,
     {4800, 3500, 4800, 2600},
     {4000, 4000, 4000, 4000},
     {5594, 4010, 5594, 3317}},
    {1.60,
     52.8f,
     4.0f,
     18,
     3656,
     2.0,
     {5000, 3700, 5000, 2800},
     {4200, 4200, 4200, 4200},
     {5966, 4277, 5966, 3538}},
    {1.70,
     56.1f,
     4.3f,
     19,
     3885,
     1.5,
     {5300, 3900, 5300, 3000},
     {4400, 4400, 4400, 4400},
     {6339, 4544, 6339, 3759}},
    {1.80,
     59.4f,
     4.6f,
     20,
     4113,
     1.5,
     {5500, 4100, 5500, 3200},
     {4600, 4600, 4600, 4600},
     {6712, 4811, 6712, 3980}},
    {1.90,
     62.7f,
     4.8f,
     21,
     4342,
     1.5,
     {5700, 4300, 5700, 3400},
     {4800, 4800, 4800, 4800},
     {7085, 5079, 7085, 4201}},
    {2.00,
     66.0f,
     5.0f,
     22,
     4570,
     1.0,
     {6000, 4500, 6000, 3600},
     {5000, 5000, 5000, 5000},
     {7458, 5346, 7458, 4422}},
}};

// The first row whose factor lies within 1e-7 of `factor`; nullptr when none does.
inline const PreviewMagnificationRow* find_preview_row(double factor) {
    for (const PreviewMagnificationRow& row : kPreviewMagnificationRows)
        if (std::abs(row.factor - factor) <= 1e-7)
            return &row;
    return nullptr;
}

} // namespace symbols
