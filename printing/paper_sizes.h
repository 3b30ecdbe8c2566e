#pragma once

#include <array>

// The papers of the print window's paper list, by item index.

namespace printing {

struct PaperSize {
    const char* item;
    const char* width_mm; // as the width and height boxes show them
    const char* height_mm;
};

inline constexpr int kCustomPaper = 9; // "自定义": the size typed in the boxes

inline constexpr std::array<PaperSize, 9> kPaperSizes{{
    {"Letter", "215.90", "279.40"},
    {"Tobloid", "279.40", "431.80"},
    {"legal", "215.90", "355.60"},
    {"A3", "297.00", "420.00"},
    {"A4", "210.00", "297.00"},
    {"A5", "148.00", "210.00"},
    {"B4(JIS)", "257.00", "364.00"},
    {"B5(JIS)", "182.00", "257.00"},
    {"Japanese Postcard", "100.00", "148.00"},
}};

} // namespace printing
