#pragma once

#include "common/colour.h"
#include "common/draw_target.h"
#include "symbols/preview_layout.h"

#include <array>
#include <string>

// The four symbol layouts of the main window's preview: each places its symbol in the drawing
// canvas, sets the painter state, paints guards and characters in order, writes the digits and
// quiet-zone marks and leaves the frame rectangle in PreviewLayout.

namespace symbols {

// What the layouts read from the main window.
struct PreviewSymbolInput {
    std::string data_digits; // the n-th character is digit n
    std::string check_digit;
    bool show_digits = true;
    bool show_quiet_zone_marks = false;
    int canvas_width = 0; // client size of the drawing canvas, hundredths of a millimetre
    int canvas_height = 0;
    common::Colour colour = common::kBlack;
};

// Before a call: g_magnification and g_symbol_type_name set, the target's font face set to the
// digit font, its text colour to the symbol colour and its brush solid. Afterwards the target's
// font size is g_digit_font_size.
void draw_preview_ean13(common::DrawTarget& target, PreviewLayout& layout,
                        const PreviewSymbolInput& input);
void draw_preview_ean8(common::DrawTarget& target, PreviewLayout& layout,
                       const PreviewSymbolInput& input);
void draw_preview_upca(common::DrawTarget& target, PreviewLayout& layout,
                       const PreviewSymbolInput& input);
void draw_preview_upce(common::DrawTarget& target, PreviewLayout& layout,
                       const PreviewSymbolInput& input);

// Number sets (1 = A, 2 = B) of the six left-half characters of EAN-13 by the leading digit,
// and of the six UPC-E characters by the check digit.
std::array<int, 6> ean13_number_sets(int leading_digit);
std::array<int, 6> upce_number_sets(int check_digit);

} // namespace symbols
