#pragma once

#include <string>

namespace symbols {

// The main window's preview state: the painter state of the four symbol layouts, and what the
// composition leaves for saving and for the label template. Lengths in hundredths of a
// millimetre; frame values are offsets on the drawing canvas, element positions offsets from
// the final frame's top-left corner.
struct PreviewLayout {
    // Set by the composition, read by the layouts and painters
    int g_preview_drawn = 0; // 1 while the preview shows a symbol
    float g_magnification = 1.0f;
    std::string g_symbol_type_name = "EAN-13";

    // Painter state
    double g_cursor_x = 0;        // left edge of the character cell or guard being painted
    double g_symbol_top = 0;      // top of all bars (y0)
    float g_module_width = 0;     // X
    float g_width_correction = 0; // c, for the characters 1, 2, 7 and 8
    int g_digit_font_size = 0;
    int g_bar_height = 0;        // H
    int g_custom_bar_height = 0; // 1 while a height applied by the user is in force
    int g_digit_loop_index = 0;
    int g_long_bars = 0; // 1 while a UPC-A character with long bars is painted

    // The frame: as the layout left it, then widened and extended by the added texts
    float g_frame_left_initial = 0;
    float g_frame_top_initial = 0;
    double g_frame_left = 0;
    double g_frame_top = 0;
    double g_frame_right = 0;
    double g_frame_bottom = 0;

    // Element positions relative to the final frame's top-left corner
    float g_symbol_left_offset = 0;
    float g_symbol_top_offset = 0;
    float g_symbol_right_offset = 0;
    float g_symbol_bottom_offset = 0;
    int g_added_text_font_size = 0;
    float g_top_text_x = 0;
    float g_top_text_y = 0;
    float g_bottom_text_x = 0;
    float g_bottom_text_y = 0;

    // The framed symbol as the bytes of a 24-bit BMP file
    std::string g_preview_picture;
};

} // namespace symbols
