/*
 * Lays out the preview's four symbols on the drawing canvas. Each draw_preview_* function builds a
 * SymbolLayout, which finds the row for g_magnification, centres the symbol and copies the row's
 * geometry into PreviewLayout for the painters. The function then walks the cursor from the start
 * guard to the end guard, painting characters and writing texts relative to it, and records the
 * frame around the symbol. The painters never move the cursor, so each advance must equal the
 * width just painted.
 */
#include "symbols/preview_layouts.h"

#include "platform/internal_failure.h"
#include "symbols/preview_painters.h"
#include "symbols/preview_tables.h"
#include "symbols/symbol_type.h"
#include "symbols/truncated.h"

#include <charconv>
#include <span>
#include <string_view>
#include <vector>

namespace symbols {
namespace {

using symbols::PreviewMagnificationRow;

// Left-half number sets of EAN-13 by the leading digit, and the UPC-E number sets (number
// system 0) by the check digit, GB 12904-2003: 1 = A, 2 = B. Kept as written down, blanks and
// all; each text is split at "," and each piece read as a number.
const std::array<std::vector<std::string_view>, 10> kEan13Parity{{
    {" 1", " 1", "1", "1", "1", "1"},
    {" 1, 1, 2, 1, 2, 2"},
    {" 1, 1, 2, 2, 1, 2 "},
    {"1, 1, 2, 2, 2, 1 "},
    {" 1, 2, 1, 1, 2, 2"},
    {" 1, 2, 2, 1, 1, 2 "},
    {"1, 2, 2, 2, 1, 1 "},
    {" 1, 2, 1, 2, 1, 2 "},
    {" 1, 2, 1, 2, 2, 1 "},
    {" 1, 2, 2, 1, 2, 1 "},
}};

// Row 0 of each table is six texts, while the other rows are one text each. read_number_sets joins
// the pieces of all texts, so both forms give six numbers, and blanks around commas, as in " 2
// ,2", are dropped.
const std::array<std::vector<std::string_view>, 10> kUpceParity{{
    {" 2", " 2", "2", "1", "1", "1"},
    {" 2 ,2, 1, 2, 1, 1"},
    {" 2, 2, 1, 1, 2, 1"},
    {" 2, 2, 1, 1, 1, 2"},
    {" 2, 1, 2, 2, 1, 1"},
    {" 2 , 1, 1, 2, 2, 1 "},
    {" 2, 1, 1, 1, 2, 2 "},
    {" 2, 1, 2, 1, 2, 1 "},
    {" 2, 1, 2, 1, 1, 2"},
    {" 2, 1, 1, 2, 1, 2"},
}};

[[noreturn]] void index_out_of_range() {
    platform::internal_failure(platform::kIndexOutOfRange, "下标越界");
}

// For example, " 2 " parses to 2. An empty piece, or one holding any other non-digit, fails,
// because from_chars must consume the whole text.
int number_without_blanks(std::string_view piece) {
    std::string digits;
    for (char ch : piece)
        if (ch != ' ')
            digits += ch;
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size())
        index_out_of_range();
    return value;
}

std::array<int, 6> read_number_sets(const std::vector<std::string_view>& stored) {
    std::vector<int> sets;
    for (std::string_view text : stored) {
        for (std::size_t start = 0;;) {
            const std::size_t comma = text.find(',', start);
            // For the last piece, comma is npos, so the length npos - start runs past the end and
            // substr clips it to the rest of the text.
            sets.push_back(number_without_blanks(text.substr(start, comma - start)));
            if (comma == std::string_view::npos)
                break;
            start = comma + 1;
        }
    }
    // Exactly six pieces are required in total; nothing is padded or dropped.
    if (sets.size() != 6)
        index_out_of_range();
    std::array<int, 6> result{};
    std::copy(sets.begin(), sets.end(), result.begin());
    return result;
}

const std::vector<std::string_view>&
table_entry(const std::array<std::vector<std::string_view>, 10>& table, int digit) {
    if (digit < 0 || digit > 9)
        index_out_of_range();
    return table[digit];
}

// The digit value of a one-character text; anything else cannot come from the digits box.
int digit_value(char ch) {
    if (ch < '0' || ch > '9')
        index_out_of_range();
    return ch - '0';
}

// One layout call: the row, the start point and the shared steps.
class SymbolLayout {
public:
    // The initialisers run in declaration order, and row_ is declared before X, x0 and y0, which
    // read it. For example, a canvas 5000 wide with a centring width of 3000 gives x0 = 1000.
    SymbolLayout(common::DrawTarget& target, PreviewLayout& layout, const PreviewSymbolInput& input,
                 symbols::SymbolType type)
        : target_(target), layout_(layout), input_(input),
          row_(find_row(layout)), paint_{target, layout, input.colour}, X(row_.module_width),
          x0((input.canvas_width - row_.centring_width[type]) / 2.0),
          y0((input.canvas_height - row_.centring_height[type]) / 2.0) {
        layout.g_cursor_x = x0;
        layout.g_symbol_top = y0;
        layout.g_module_width = row_.module_width;
        layout.g_width_correction = row_.width_correction;
        layout.g_digit_font_size = row_.digit_font_size;
        // A height the user applied stays in force; otherwise the row's default replaces any
        // earlier height.
        if (layout.g_custom_bar_height != 1)
            layout.g_bar_height = row_.default_bar_height;
    }

    double& x() { return layout_.g_cursor_x; }
    void advance(int modules) { layout_.g_cursor_x += modules * X; }

    // Indexes data_digits one-based; a missing position or a non-digit character is an internal
    // failure.
    int data_digit(std::size_t position) const {
        if (position < 1 || position > input_.data_digits.size())
            index_out_of_range();
        return digit_value(input_.data_digits[position - 1]);
    }
    int check_digit() const {
        if (input_.check_digit.size() != 1)
            index_out_of_range();
        return digit_value(input_.check_digit[0]);
    }

    void set_digit_font_size() { target_.state().font.size = layout_.g_digit_font_size; }

    void digit_text(double p, int digit) {
        if (input_.show_digits)
            write(p, y0 + layout_.g_bar_height + X / 2, std::to_string(digit));
    }

    void small_text(double p, const std::string& text, bool shown) {
        // The size is reset even when nothing is written, so later digit texts, and the caller,
        // find the digit size again.
        target_.state().font.size = layout_.g_digit_font_size - 3;
        if (shown)
            write(p, y0 + layout_.g_bar_height + row_.small_text_drop * X, text);
        set_digit_font_size();
    }
    void small_mark(double p, const std::string& mark) {
        small_text(p, mark, input_.show_quiet_zone_marks);
    }
    void small_digit(double p, int digit) {
        small_text(p, std::to_string(digit), input_.show_digits);
    }

    void paint_digit(int digit, int number_set) { kDigitPainters[digit](paint_, number_set); }

    // Left-half characters from data digit `first_digit` on, in the given sets, their texts at
    // the cells' left edges.
    void paint_left_half(std::size_t first_digit, std::span<const int> sets) {
        for (std::size_t i = 1; i <= sets.size(); ++i) {
            layout_.g_digit_loop_index = static_cast<int>(i);
            const int d = data_digit(first_digit + i - 1);
            digit_text(x(), d);
            paint_digit(d, sets[i - 1]);
            advance(7);
        }
    }
    // Right-half characters in set C from data digit `first_digit` on, the check digit last,
    // their texts one module left of the cells.
    void paint_right_half(std::size_t first_digit, int count) {
        for (int i = 1; i <= count; ++i) {
            layout_.g_digit_loop_index = i;
            // Only the last cell takes the check digit. EAN-13's (8, 6) paints data digits 8 to 12
            // and then the check digit; EAN-8's (5, 4) paints digits 5 to 7 and then the check
            // digit.
            const int d = i < count ? data_digit(first_digit + i - 1) : check_digit();
            digit_text(x() - X, d);
            paint_digit(d, kSetC);
            advance(7);
        }
    }
    void start_guard() { draw_preview_start_guard(paint_); }
    void centre_guard() { draw_preview_centre_guard(paint_); }
    void end_guard() { draw_preview_end_guard(paint_); }

    void frame_start(int left_modules) {
        layout_.g_frame_left = x0 - left_modules * X;
        layout_.g_frame_top = y0 - 5 * X;
    }
    // The frame's right edge lies `right_modules` past the cursor; the bottom 14 X below the bars.
    void frame_end(int right_modules) {
        layout_.g_frame_right = x() + right_modules * X;
        // The cursor still stands at the end guard's left edge, because the painters do not move
        // it.
        layout_.g_frame_bottom = y0 + layout_.g_bar_height + 14 * X;
    }

private:
    static const PreviewMagnificationRow& find_row(const PreviewLayout& layout) {
        const PreviewMagnificationRow* row = symbols::find_preview_row(layout.g_magnification);
        if (row == nullptr)
            index_out_of_range();
        return *row;
    }

    void write(double x, double y, const std::string& text) {
        target_.write_text(truncated(x), truncated(y), text);
    }

    common::DrawTarget& target_;
    PreviewLayout& layout_;
    const PreviewSymbolInput& input_;
    const PreviewMagnificationRow& row_;
    PreviewPaint paint_;

public:
    const double X;  // module width, as stored in single precision
    const double x0; // left edge of the start guard
    const double y0; // top of the bars
};

} // namespace

std::array<int, 6> ean13_number_sets(int leading_digit) {
    return read_number_sets(table_entry(kEan13Parity, leading_digit));
}

std::array<int, 6> upce_number_sets(int check_digit) {
    return read_number_sets(table_entry(kUpceParity, check_digit));
}

void draw_preview_ean13(common::DrawTarget& target, PreviewLayout& layout,
                        const PreviewSymbolInput& input) {
    SymbolLayout s(target, layout, input, symbols::kEan13);
    const double X = s.X;
    // The frame reaches 15 modules left of the start guard, and the leading digit below is written
    // 11 modules left of it.
    s.frame_start(15);
    s.start_guard();
    s.advance(3);
    const int leading = s.data_digit(1);
    s.set_digit_font_size();
    s.digit_text(s.x() - 14 * X, leading);
    // The leading digit gets no bars; its value picks the number sets of data digits 2 to 7.
    s.paint_left_half(2, ean13_number_sets(leading));
    s.centre_guard();
    s.advance(5);
    s.paint_right_half(8, 6);
    s.end_guard();
    // Four modules from the end guard's left edge is one module past its 3 modules; the frame ends
    // 14 modules from the same point.
    s.small_mark(s.x() + 4 * X, ">");
    s.frame_end(14);
}

void draw_preview_ean8(common::DrawTarget& target, PreviewLayout& layout,
                       const PreviewSymbolInput& input) {
    SymbolLayout s(target, layout, input, symbols::kEan8);
    const double X = s.X;
    s.frame_start(13);
    s.start_guard();
    s.advance(3);
    // x - 9 X puts the mark 6 modules left of the start guard.
    s.small_mark(s.x() - 9 * X, "<");
    constexpr std::array<int, 4> kAllSetA{kSetA, kSetA, kSetA, kSetA};
    s.paint_left_half(1, kAllSetA);
    s.centre_guard();
    s.advance(5);
    s.paint_right_half(5, 4);
    s.end_guard();
    s.small_mark(s.x() + 3 * X, ">");
    s.frame_end(14);
}

void draw_preview_upca(common::DrawTarget& target, PreviewLayout& layout,
                       const PreviewSymbolInput& input) {
    SymbolLayout s(target, layout, input, symbols::kUpcA);
    const double X = s.X;
    s.frame_start(12);
    s.start_guard();
    s.advance(3);
    // The first digit appears only as a small text, 9 modules left of the start guard, so the loop
    // below writes no text for it.
    s.small_digit(s.x() - 12 * X, s.data_digit(1));
    for (int i = 1; i <= 6; ++i) {
        layout.g_digit_loop_index = i;
        const int d = s.data_digit(i);
        if (i > 1)
            s.digit_text(s.x(), d);
        // The first and last characters are painted with guard-height bars, so g_long_bars must be
        // set before paint_digit reads it.
        layout.g_long_bars = i == 1 ? 1 : 0;
        s.paint_digit(d, kSetA);
        s.advance(7);
    }
    s.centre_guard();
    s.advance(5);
    for (int i = 1; i <= 6; ++i) {
        layout.g_digit_loop_index = i;
        int d = 0;
        if (i < 6) {
            layout.g_long_bars = 0;
            d = s.data_digit(i + 6);
            s.digit_text(s.x() - X, d);
        } else {
            layout.g_long_bars = 1;
            d = s.check_digit();
            // The text goes 13 modules from the check cell's left edge: 7 for the cell, 3 for the
            // end guard, then 3 more.
            s.small_digit(s.x() + 13 * X, d);
        }
        s.paint_digit(d, kSetC);
        s.advance(7);
    }
    layout.g_long_bars = 0;
    s.end_guard();
    s.frame_end(14);
}

void draw_preview_upce(common::DrawTarget& target, PreviewLayout& layout,
                       const PreviewSymbolInput& input) {
    SymbolLayout s(target, layout, input, symbols::kUpcE);
    const double X = s.X;
    s.frame_start(14);
    s.start_guard();
    s.advance(3);
    // The number-system digit is always written as 0; the six characters take their sets from the
    // check digit alone.
    s.small_digit(s.x() - 12 * X, 0);
    const int check = s.check_digit();
    const std::array<int, 6> sets = upce_number_sets(check);
    for (int i = 1; i <= 6; ++i) {
        layout.g_digit_loop_index = i;
        const int d = s.data_digit(i);
        s.paint_digit(d, sets[i - 1]);
        s.digit_text(s.x(), d);
        s.advance(7);
    }
    s.end_guard();
    // UPC-E's end guard is 6 modules wide, so the check digit sits 1 module past it and the frame
    // ends 11 modules past it.
    s.small_digit(s.x() + 7 * X, check);
    s.frame_end(17);
}

} // namespace symbols
