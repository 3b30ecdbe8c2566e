#pragma once

#include "common/colour.h"
#include "common/draw_target.h"
#include "common/font.h"

#include <string>

// The label side's symbol renderer: draws one barcode element of a label into a rectangle on
// the page preview canvas or on the printer. Each target has its own state record; the two
// behave alike except where the painters are told which target they draw on.

namespace symbols {

enum class SymbolTarget { kCanvas, kPrinter };

struct SymbolDrawState {
    // Stored by the parameter operation
    int window = 0;  // the window that holds the target control
    int control = 0; // the target control
    int type = 0;    // SymbolType
    std::string code;
    int angle = 0; // Rotation: 0, 90, 180 or 270
    common::Colour colour = common::kBlack;
    common::Colour background = common::kNoColour;
    int show_text = 0;
    std::string font_name;
    int font_size = 0;     // points; the table size once the geometry has run
    int magnification = 0; // index 1..14, canvas only

    // Set by the draw operation
    std::string modules;
    float module_width = 0; // X, single precision on purpose
    int bar_height = 0;     // H
    int guard_height = 0;
    int quiet_zone = 0; // Q
    // The element rectangle; the bar painters advance its start edge while drawing.
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
    float text_x = 0; // the printer's working text position
    float text_y = 0;
    int current_bar_height = 0;
};

extern SymbolDrawState g_canvas_symbol;
extern SymbolDrawState g_printer_symbol;

struct BarcodeElementParams {
    int window = 0;
    int control = 0;
    int type = 0;
    std::string code;
    int angle = 0;
    common::Colour colour = common::kBlack;
    common::Colour background = common::kNoColour;
    int show_text = 0;
    common::Font font; // face and size are copied
};

// Two corners on the target; at 90 and 270 degrees already turned, its width across the bars.
struct ElementRect {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

void set_barcode_element_params_canvas(const BarcodeElementParams& params, int magnification);
void set_barcode_element_params_printer(const BarcodeElementParams& params);

// Draw the element stored last. The caller has set a solid brush, a transparent text
// background and escapement 0 on the target.
void draw_barcode_element_canvas(common::DrawTarget& canvas, int quiet_zone_marks,
                                 const ElementRect& rect);
void draw_barcode_element_printer(common::DrawTarget& printer, double magnification,
                                  int quiet_zone_marks, const ElementRect& rect);

// Fill the geometry fields from the magnification table and the rectangle; a magnification
// index outside 1..14 is an internal consistency failure.
void compute_symbol_geometry_canvas(int type, int magnification, int angle,
                                    const ElementRect& rect);
void compute_symbol_geometry_printer(int type, double magnification, int angle,
                                     const ElementRect& rect);

// Fills the rectangle with the record's background unless it is kNoColour.
void fill_symbol_background_canvas(common::DrawTarget& canvas, const ElementRect& rect);
void fill_symbol_background_printer(common::DrawTarget& printer, const ElementRect& rect);

} // namespace symbols
