#pragma once

#include "common/colour.h"
#include "common/draw_target.h"
#include "symbols/preview_layout.h"
#include "symbols/preview_layouts.h"

#include <string>

// The drawing steps of the preview composition: the layout of the type, the added texts above
// and below the symbol, the dotted frame and the corner marks, and the positions that the
// label template takes from PreviewLayout.

namespace symbols {

// The symbol settings as the main window's controls hold them.
struct PreviewSettings {
    float magnification = 1.0f;
    std::string type_name;
    std::string digit_font;
    std::string text_font;
    std::string top_text;
    std::string bottom_text;
    PreviewSymbolInput symbol;
};

// Draws the complete framed symbol of a complete code on a blank target and records the frame
// and element positions in `layout`. Returns the caption of the size label.
std::string draw_preview_symbol(common::DrawTarget& target, PreviewLayout& layout,
                                const PreviewSettings& settings);

} // namespace symbols
