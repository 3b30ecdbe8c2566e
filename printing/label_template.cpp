/*
 * Rebuilds the label document from the main window's symbol settings and the last preview layout.
 * The label size comes from the preview frame and the border flag from the settings. The element
 * list is cleared and refilled with one barcode element, then a text element per non-empty added
 * text. Each helper sets the body kind, so only the matching attribute record carries data.
 */
#include "printing/label_template.h"

namespace printing {
namespace {

// A fixed size stored with the digit face.
constexpr int kBarcodeFontSize = 9;

LabelElement barcode_element(const LabelSymbolSettings& s, const symbols::PreviewLayout& l) {
    LabelElement element;
    ElementBody& body = element.body;
    body.kind = kBarcodeElement;
    // The symbol's offsets from the preview give the element's top-left and bottom-right corners.
    body.points = {ElementPoint{l.g_symbol_left_offset, l.g_symbol_top_offset},
                   ElementPoint{l.g_symbol_right_offset, l.g_symbol_bottom_offset}};
    BarcodeAttributes& b = body.barcode;
    b.type = s.type_index;
    // The digits and the check digit are joined as they stand, so the stored code includes the
    // check digit.
    b.code = s.digits + s.check_digit;
    b.angle = 0;
    b.colour = s.colour;
    b.background = common::kNoColour;
    b.show_text = s.show_digits ? 1 : 0;
    b.font = common::Font{.face = s.digit_font, .size = kBarcodeFontSize};
    // The combo position is shifted by one to get the index: position 0 ("0.80") becomes index 1.
    b.options.magnification = static_cast<float>(s.magnification_position + 1);
    b.options.quiet_zone_marks = s.quiet_zone_marks ? 1 : 0;
    return element;
}

LabelElement text_element(const std::string& content, ElementPoint at, const LabelSymbolSettings& s,
                          const symbols::PreviewLayout& l) {
    LabelElement element;
    ElementBody& body = element.body;
    body.kind = kTextElement;
    // Text elements place only their first point; the second keeps its default.
    body.points[0] = at;
    TextAttributes& t = body.text;
    t.content = content;
    t.font = common::Font{.face = s.text_font, .size = l.g_added_text_font_size};
    t.colour = s.colour;
    t.background = common::kNoColour;
    return element;
}

} // namespace

void build_label_template(const LabelTemplateInput& input, LabelFormat& format,
                          PageSetup& page_setup, std::vector<LabelElement>& elements) {
    const LabelSymbolSettings& s = input.settings;
    const symbols::PreviewLayout& l = input.layout;
    // The preview frame's extent divided by 100 gives the label's width in mm, and the next line
    // does the same for the height.
    format.width_mm = static_cast<float>((l.g_frame_right - l.g_frame_left) / 100);
    format.height_mm = static_cast<float>((l.g_frame_bottom - l.g_frame_top) / 100);
    format.shape = kRectangle;
    page_setup.print_border = s.show_border ? 1 : 0;

    // Cleared first, so a rebuild replaces the old list instead of appending to it.
    elements.clear();
    elements.push_back(barcode_element(s, l));
    if (!s.top_text.empty())
        elements.push_back(text_element(s.top_text, {l.g_top_text_x, l.g_top_text_y}, s, l));
    if (!s.bottom_text.empty())
        elements.push_back(
            text_element(s.bottom_text, {l.g_bottom_text_x, l.g_bottom_text_y}, s, l));
}

} // namespace printing
