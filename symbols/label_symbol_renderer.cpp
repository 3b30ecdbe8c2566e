/*
 * Draws one barcode element on the preview canvas or the printer from a per-target record. A
 * parameter call stores the element. A draw call encodes the code into modules, fills size fields
 * from the magnification table and the rectangle, fills the background, sets font and text colour,
 * and has LabelSymbolPainter paint digits then bars before restoring colour and face. The geometry
 * and background steps are also offered on their own.
 */
#include "symbols/label_symbol_renderer.h"

#include "platform/internal_failure.h"
#include "symbols/label_symbol_painter.h"
#include "symbols/label_tables.h"
#include "symbols/module_encoder.h"
#include "symbols/symbol_type.h"

namespace symbols {

// One record per target, so a canvas draw never sees the printer's parameters; each draw uses what
// its target's set call stored last.
SymbolDrawState g_canvas_symbol;
SymbolDrawState g_printer_symbol;

namespace {

void store_params(SymbolDrawState& s, const BarcodeElementParams& params) {
    s.window = params.window;
    s.control = params.control;
    s.type = params.type;
    s.code = params.code;
    s.angle = params.angle;
    s.colour = params.colour;
    s.background = params.background;
    s.show_text = params.show_text;
    // The size stored here is replaced by the table's once a draw computes the geometry of a known
    // type.
    s.font_name = params.font.face;
    s.font_size = params.font.size;
}

void compute_geometry(SymbolDrawState& s, int type, int magnification, int angle,
                      const ElementRect& rect) {
    if (magnification < 1 || magnification > symbols::kMagnificationCount)
        platform::internal_failure(platform::kIndexOutOfRange, "放大系数越界");
    if (!symbols::is_symbol_type(type))
        platform::internal_failure(platform::kIndexOutOfRange, "条码类型越界");
    const symbols::LabelMagnificationRow& row = symbols::kLabelMagnification[magnification - 1];
    s.font_size = row.font_size;
    s.module_width = row.module_width;
    s.bar_height = row.bar_height;
    s.guard_height = row.guard_height;
    // The quiet zone is the module width times the type's count of quiet-zone modules, truncated:
    // a width of 2.5 and 11 modules give 27.
    s.quiet_zone = static_cast<int>(static_cast<double>(row.module_width) *
                                    symbols::kLabelQuietZoneModules[type]);
    // A rectangle with its second corner set fixes the bar height; the digits keep the
    // table's row below the bars.
    if (rect.right > 1e-7 || rect.bottom > 1e-7) {
        // The extent runs along the bars: bottom minus top upright, right minus left when turned.
        // The guard height takes the whole extent and the bar height keeps the table's gap below
        // it: with a table bar of 50 and guard of 60, an extent of 80 gives 70 and 80.
        const double extent =
            angle == 0 || angle == 180 ? rect.bottom - rect.top : rect.right - rect.left;
        s.bar_height = static_cast<int>(extent - (row.guard_height - row.bar_height));
        s.guard_height = static_cast<int>(extent);
    }
    s.left = static_cast<float>(rect.left);
    s.top = static_cast<float>(rect.top);
    s.right = static_cast<float>(rect.right);
    s.bottom = static_cast<float>(rect.bottom);
}

void fill_background(const SymbolDrawState& s, common::DrawTarget& target,
                     const ElementRect& rect) {
    if (s.background == common::kNoColour)
        return;
    target.state().brush_colour = s.background;
    target.fill_rect(static_cast<int>(rect.left), static_cast<int>(rect.top),
                     static_cast<int>(rect.right), static_cast<int>(rect.bottom));
    target.state().brush_colour = common::kWhite;
}

void paint_symbol(SymbolDrawState& s, common::DrawTarget& target, SymbolTarget which,
                  int quiet_zone_marks) {
    LabelSymbolPainter painter(s, target, which);
    // Digits appear only when show_text is exactly 1.
    const bool digits = s.show_text == 1;
    switch (s.type) {
    case symbols::kEan13:
        // Digits come first because drawing the bars moves the start edge that digit positions are
        // read from.
        if (digits)
            painter.draw_ean13_digits();
        painter.draw_ean13_bars(quiet_zone_marks);
        break;
    case symbols::kEan8:
        if (digits)
            painter.draw_ean8_digits();
        painter.draw_ean8_bars(quiet_zone_marks);
        break;
    case symbols::kUpcA:
        if (digits)
            painter.draw_upca_digits();
        painter.draw_upca_bars();
        break;
    case symbols::kUpcE:
        if (digits)
            painter.draw_upce_digits();
        painter.draw_upce_bars();
        break;
    default:
        break;
    }
}

// The draw operation of both targets.
void draw_element(SymbolDrawState& s, common::DrawTarget& target, SymbolTarget which,
                  int magnification, int quiet_zone_marks, const ElementRect& rect) {
    // For an unknown type, modules and geometry keep their earlier values; the background, font
    // and colour are still set, and nothing is painted.
    if (symbols::is_symbol_type(s.type)) {
        s.modules = encode_symbol_modules(s.type, s.code);
        compute_geometry(s, s.type, magnification, s.angle, rect);
        target.state().font.size = s.font_size;
    }
    fill_background(s, target, rect);
    target.state().font.face = s.font_name;
    target.state().text_colour = s.colour;
    paint_symbol(s, target, which, quiet_zone_marks);
    // Text colour and font face return to fixed values, not to what the target held before.
    target.state().text_colour = common::kBlack;
    target.state().font.face = "宋体";
}

} // namespace

void set_barcode_element_params_canvas(const BarcodeElementParams& params, int magnification) {
    store_params(g_canvas_symbol, params);
    g_canvas_symbol.magnification = magnification;
}

void set_barcode_element_params_printer(const BarcodeElementParams& params) {
    store_params(g_printer_symbol, params);
}

void draw_barcode_element_canvas(common::DrawTarget& canvas, int quiet_zone_marks,
                                 const ElementRect& rect) {
    draw_element(g_canvas_symbol, canvas, SymbolTarget::kCanvas, g_canvas_symbol.magnification,
                 quiet_zone_marks, rect);
}

void draw_barcode_element_printer(common::DrawTarget& printer, double magnification,
                                  int quiet_zone_marks, const ElementRect& rect) {
    // The printer's magnification is truncated to an index: 2.9 picks row 2.
    draw_element(g_printer_symbol, printer, SymbolTarget::kPrinter, static_cast<int>(magnification),
                 quiet_zone_marks, rect);
}

void compute_symbol_geometry_canvas(int type, int magnification, int angle,
                                    const ElementRect& rect) {
    compute_geometry(g_canvas_symbol, type, magnification, angle, rect);
}

void compute_symbol_geometry_printer(int type, double magnification, int angle,
                                     const ElementRect& rect) {
    compute_geometry(g_printer_symbol, type, static_cast<int>(magnification), angle, rect);
}

void fill_symbol_background_canvas(common::DrawTarget& canvas, const ElementRect& rect) {
    fill_background(g_canvas_symbol, canvas, rect);
}

void fill_symbol_background_printer(common::DrawTarget& printer, const ElementRect& rect) {
    fill_background(g_printer_symbol, printer, rect);
}

} // namespace symbols
