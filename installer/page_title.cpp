/*
 * Draws a right-aligned header title with its shadow, working in header pixels and converting them
 * to the target's units.
 */
#include "installer/page_title.h"

namespace installer {

void draw_title_text(common::DrawTarget& target, const std::string& text, int canvas_width,
                     double hundredths_per_pixel) {
    common::DrawState& s = target.state();
    s.font = common::Font{.face = "宋体", .size = 10, .bold = true};
    s.text_background = common::kNoColour;
    // E.g. 3000 units at 25 per pixel is 120 pixels; on a 500-pixel canvas left is 380, so the
    // shadow goes at 326 and the text at 325.
    const int text_width = static_cast<int>(target.measure_text(text).width / hundredths_per_pixel);
    const auto units = [&](int pixels) { return static_cast<int>(pixels * hundredths_per_pixel); };
    const int left = canvas_width - text_width;
    s.text_colour = 0x606060;
    target.write_text(units(left - 54), units(36), text);
    s.text_colour = common::make_colour(45, 255, 45);
    target.write_text(units(left - 55), units(35), text);
}

} // namespace installer
