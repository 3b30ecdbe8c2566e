#pragma once

#include "common/colour.h"
#include "common/font.h"
#include "symbols/preview_layout.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The label document that the label print window lays out, previews and prints: the label's
// size and outline, the page settings and the elements in drawing order. Lengths in hundredths
// of a millimetre unless a field says mm. Every record owns what it holds.

namespace printing {

enum LabelShape : std::int32_t {
    kRectangle = 0,
    kEllipse = 1,
    kRoundedRectangle = 2,
    kNoOutline = 3
};

struct LabelFormat {
    float width_mm = 0;
    float height_mm = 0;
    std::int32_t shape = kRectangle;
    std::int32_t corner_radius = 0; // pixels of the label preview
};

struct PageSetup {
    std::int32_t layout_mode = 0; // 0 sheet layout, 1 single row
    std::int32_t paper_index = 0;
    float paper_width_mm = 0;
    float paper_height_mm = 0;
    float gap_horizontal_mm = 0;
    float gap_vertical_mm = 0;
    float margin_top_mm = 0;
    float margin_left_mm = 0;
    std::int32_t start_position = 0; // 1-based slot of the first label on the first page
    std::int32_t vertical_order = 0;
    std::int32_t fixed_layout = 0;
    std::int32_t print_border = 0;
    std::int32_t label_count = 0;
    std::int32_t cut_lines = 0;
    std::int32_t cut_points = 0;
    std::int32_t landscape = 0;
    std::int32_t mirror = 0;
    std::int32_t row_columns = 0;
    std::int32_t columns = 0;
    std::int32_t rows = 0;
};

enum ElementKind : std::int32_t { kTextElement = 6, kBarcodeElement = 8 };

// From the label's top-left corner, x to the right and y downwards.
struct ElementPoint {
    float x = 0;
    float y = 0;
    bool operator==(const ElementPoint&) const = default;
};

struct TextAttributes {
    std::string content;
    common::Colour colour = common::kBlack;
    common::Colour background = 0; // kNoColour: transparent
    common::Font font;
};

struct BarcodeOptions {
    float magnification = 0; // index 1..14, a whole number
    std::int32_t quiet_zone_marks = 0;
};

struct BarcodeAttributes {
    std::int32_t type = 0; // symbols::SymbolType
    std::string code;      // check digit included
    std::int32_t angle = 0;
    common::Colour colour = common::kBlack;
    common::Colour background = 0; // kNoColour: none
    std::int32_t show_text = 0;
    common::Font font; // the face of the digits; their size comes from the magnification
    BarcodeOptions options;
};

// Both attribute records are always there; only the one that matches kind has meaning.
struct ElementBody {
    std::array<ElementPoint, 2> points; // top-left and bottom-right corner
    std::int32_t kind = 0;
    TextAttributes text;
    BarcodeAttributes barcode;
};

struct LabelElement {
    ElementBody body;
};

// What the template takes from the main window's symbol settings.
struct LabelSymbolSettings {
    int type_index = 0;
    std::string digits;      // the digit box as it stands
    std::string check_digit; // the check-digit label as it stands
    common::Colour colour = common::kBlack;
    bool show_digits = false;
    std::string digit_font;
    int magnification_position = 0; // position in the magnification combo, 0 for "0.80"
    bool quiet_zone_marks = false;
    bool show_border = false;
    std::string top_text;
    std::string bottom_text;
    std::string text_font;
};

// The settings and the layout that the last preview composition left: the label reproduces
// the framed preview.
struct LabelTemplateInput {
    LabelSymbolSettings settings;
    const symbols::PreviewLayout& layout;
};

// Rebuilds the label format, the border option of the page setup and the element list: one
// barcode element, then a text element for each non-empty added text.
void build_label_template(const LabelTemplateInput& input, LabelFormat& format,
                          PageSetup& page_setup, std::vector<LabelElement>& elements);

} // namespace printing
