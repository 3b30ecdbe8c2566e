/*
 * Draws the framed symbol preview and records its geometry in PreviewLayout. draw_preview_symbol
 * runs the type's layout function from kLayouts and reads back the frame that call left. It writes
 * the optional top and bottom texts, which grow the frame outward and widen it when they are
 * wider. It then draws the dotted frame with corner marks and stores the final frame and offsets.
 * Edges are kept in double and truncated toward zero.
 */
#include "symbols/preview_symbol.h"

#include "symbols/preview_tables.h"
#include "symbols/symbol_type.h"
#include "symbols/truncated.h"

#include <array>
#include <cmath>
#include <optional>

namespace symbols {
namespace {

constexpr common::Colour kFrameColour = 0xC0C0C0;
constexpr common::Colour kCornerMarkColour = 0x808080;
constexpr int kCornerMarkLength = 300;

using Layout = void (*)(common::DrawTarget&, PreviewLayout&, const PreviewSymbolInput&);
// By SymbolType.
constexpr std::array<Layout, 4> kLayouts{draw_preview_ean13, draw_preview_ean8, draw_preview_upca,
                                         draw_preview_upce};

// a div b: the quotient truncated toward zero.
double quotient(double a, double b) {
    // Negative quotients go toward zero as well: quotient(-401, 2) is -200, not -201.
    return std::trunc(a / b);
}

struct Frame {
    double left, top, right, bottom;
    double width() const { return right - left; }
    double height() const { return bottom - top; }
};

// A text at least as wide as the frame widens it equally on both sides; returns the move of the
// left edge.
double widen_for_text(Frame& frame, double text_width) {
    // An equal width passes this test and widens by 0; only a text narrower by more than 1e-7
    // returns early.
    if (text_width - frame.width() < -1e-7)
        return 0.0;
    // For a frame 3000 wide and a text 3401 wide, trunc(-200.5) = -200, so each edge moves 200 and
    // the frame becomes 3400.
    const double move = std::abs(quotient(frame.width() - text_width, 2));
    frame.left -= move;
    frame.right += move;
    return move;
}

double nominal_width(const PreviewLayout& layout, std::optional<symbols::SymbolType> type) {
    const symbols::PreviewMagnificationRow* row = symbols::find_preview_row(layout.g_magnification);
    // Zero when the type is unknown or no table row matches the magnification.
    return type && row ? row->nominal_width[*type] : 0.0;
}

void draw_frame_and_corner_marks(common::DrawTarget& target, const Frame& frame) {
    common::DrawState& state = target.state();
    state.brush_style = common::BrushStyle::kHollow;
    state.pen_colour = kFrameColour;
    state.pen_style = common::PenStyle::kDot;
    const int l = truncated(frame.left), t = truncated(frame.top);
    const int r = truncated(frame.right), b = truncated(frame.bottom);
    target.rectangle(l, t, r, b);
    state.pen_style = common::PenStyle::kSolid;
    state.pen_colour = kCornerMarkColour;
    const int m = kCornerMarkLength;
    // Two strokes per corner run outward along the extensions of its edges, so the marks touch the
    // frame only at the corner.
    target.line(l, t - m, l, t);
    target.line(l - m, t, l, t);
    target.line(l, b + m, l, b);
    target.line(l - m, b, l, b);
    target.line(r, t - m, r, t);
    target.line(r + m, t, r, t);
    target.line(r, b + m, r, b);
    target.line(r + m, b, r, b);
}

struct AddedText {
    int height;       // of the text in its font
    double x;         // left edge, centred in the frame
    double left_move; // of the frame's left edge when the text widened it
};

// Switches to the added-text face at the digit size, measures the text, widens the frame for it
// and centres it.
AddedText place_added_text(common::DrawTarget& target, PreviewLayout& layout,
                           const PreviewSettings& settings, const std::string& text, Frame& frame) {
    target.state().font.face = settings.text_font;
    layout.g_added_text_font_size = target.state().font.size;
    const common::TextExtent extent = target.measure_text(text);
    const double move = widen_for_text(frame, extent.width);
    // After a widening the centring term truncates to 0, putting the text at the new left edge.
    return {extent.height, frame.left + quotient(frame.width() - extent.width, 2), move};
}

std::string size_caption(const Frame& frame) {
    const auto millimetres = [](double length) {
        // Hundredths of a millimetre to whole millimetres: 3729 gives 37.
        return std::to_string(static_cast<long long>(quotient(length, 100)));
    };
    return "打印尺寸: " + millimetres(frame.width()) + " mm * " + millimetres(frame.height()) +
           " mm";
}

} // namespace

std::string draw_preview_symbol(common::DrawTarget& target, PreviewLayout& layout,
                                const PreviewSettings& settings) {
    layout.g_magnification = settings.magnification;
    layout.g_symbol_type_name = settings.type_name;
    common::DrawState& state = target.state();
    state.font.face = settings.digit_font;
    state.text_colour = settings.symbol.colour;
    layout.g_preview_drawn = 1;
    state.brush_style = common::BrushStyle::kSolid;

    // An unknown name runs no layout, and the frame below is whatever layout already held.
    const auto type = symbols::symbol_type_from_name(layout.g_symbol_type_name);
    if (type)
        kLayouts[*type](target, layout, settings.symbol);
    Frame frame{layout.g_frame_left, layout.g_frame_top, layout.g_frame_right,
                layout.g_frame_bottom};
    const double nominal = nominal_width(layout, type);

    layout.g_frame_left_initial = static_cast<float>(frame.left);
    layout.g_frame_top_initial = static_cast<float>(frame.top);
    const double laid_out_width = frame.width();
    const double laid_out_height = frame.height();
    // Must come before place_added_text, which leaves the text face set on the target.
    const int digit_text_height = target.measure_text("容").height;
    layout.g_symbol_top_offset = static_cast<float>(quotient(digit_text_height, 2));
    layout.g_symbol_bottom_offset =
        static_cast<float>(laid_out_height - quotient(digit_text_height, 3));
    const double symbol_margin = quotient(laid_out_width - nominal, 2);

    double left_move = 0.0;
    std::optional<double> top_text_x;
    if (!settings.top_text.empty()) {
        const AddedText text = place_added_text(target, layout, settings, settings.top_text, frame);
        left_move += text.left_move;
        // With h = 400 and initial top T, frame.top becomes T - 400, y is T - 300, and
        // g_top_text_y stores 300 - 200 = 100.
        frame.top -= text.height;
        top_text_x = text.x;
        const double y = (frame.top + quotient(text.height, 2)) - quotient(text.height, 4);
        target.write_text(truncated(text.x), truncated(y), settings.top_text);
        layout.g_symbol_top_offset += text.height;
        layout.g_symbol_bottom_offset += text.height;
        layout.g_top_text_y =
            static_cast<float>(layout.g_frame_top_initial - y - quotient(text.height, 2));
    }
    std::optional<double> bottom_text_x;
    if (!settings.bottom_text.empty()) {
        const AddedText text =
            place_added_text(target, layout, settings, settings.bottom_text, frame);
        left_move += text.left_move;
        bottom_text_x = text.x;
        // Placed from the bottom before it grows: with h = 400 and bottom B, y is B - 100, then
        // the bottom becomes B + 400.
        const double y = (frame.bottom - quotient(text.height, 2)) + quotient(text.height, 4);
        target.write_text(truncated(text.x), truncated(y), settings.bottom_text);
        frame.bottom += text.height;
        layout.g_bottom_text_y = static_cast<float>(y - frame.top);
    }

    draw_frame_and_corner_marks(target, frame);

    layout.g_frame_left = frame.left;
    layout.g_frame_top = frame.top;
    layout.g_frame_right = frame.right;
    layout.g_frame_bottom = frame.bottom;
    // Shifted by the total left move so the offsets stay relative to the widened frame.
    layout.g_symbol_left_offset = static_cast<float>(symbol_margin + left_move);
    layout.g_symbol_right_offset = static_cast<float>(laid_out_width - symbol_margin + left_move);
    // Made relative only now, against the final left edge, so a widening by the bottom text also
    // shifts the top text's offset.
    if (top_text_x)
        layout.g_top_text_x = static_cast<float>(*top_text_x - frame.left);
    if (bottom_text_x)
        layout.g_bottom_text_x = static_cast<float>(*bottom_text_x - frame.left);
    return size_caption(frame);
}

} // namespace symbols
