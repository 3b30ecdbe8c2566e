#include "symbols/label_symbol_painter.h"

#include "symbols/truncated.h"

namespace symbols {

LabelSymbolPainter::Turn LabelSymbolPainter::turn() const {
    switch (s_.angle) {
    case 90:
        return Turn::k90;
    case 180:
        return Turn::k180;
    case 270:
        return Turn::k270;
    default:
        return Turn::k0;
    }
}

// The printer keeps its working text position in the record, the canvas in locals; both
// write the same truncated point.
void LabelSymbolPainter::write_at(Point p, const std::string& text) {
    if (which_ == SymbolTarget::kPrinter) {
        s_.text_x = static_cast<float>(truncated(p.x));
        s_.text_y = static_cast<float>(truncated(p.y));
        target_.write_text(truncated(s_.text_x), truncated(s_.text_y), text);
        return;
    }
    target_.write_text(truncated(p.x), truncated(p.y), text);
}

// One byte of the code by its 1-based position; past the end an empty text.
void LabelSymbolPainter::write_character(Point p, std::size_t position) {
    write_at(p, position <= s_.code.size() ? s_.code.substr(position - 1, 1) : std::string());
}

void LabelSymbolPainter::set_digit_escapement() {
    static constexpr int kEscapements[] = {0, 2700, 1800, 900};
    set_escapement(kEscapements[static_cast<int>(turn())]);
}

void LabelSymbolPainter::set_mark_escapement() {
    static constexpr int kEscapements[] = {0, -900, 1800, 900};
    set_escapement(kEscapements[static_cast<int>(turn())]);
}

// A main digit whose slot lies u after the first module. The printer writes the digits one
// module higher at 0 degrees.
LabelSymbolPainter::Point LabelSymbolPainter::main_digit_at(double u) const {
    const double q = s_.quiet_zone;
    const double h = s_.bar_height;
    switch (turn()) {
    case Turn::k90:
        return {s_.left + 10 * x(), s_.top + q + u};
    case Turn::k180:
        return {s_.right - q - u, s_.top + 10 * x()};
    case Turn::k270:
        return {s_.left + h - x(), s_.bottom - q - u};
    default:
        return {s_.left + q + u, which_ == SymbolTarget::kPrinter ? s_.top + h - x() : s_.top + h};
    }
}

// Characters first..last, seven modules apart, the first at u = first_u.
void LabelSymbolPainter::write_main_digits(std::size_t first, std::size_t last, double first_u) {
    for (std::size_t k = first; k <= last; ++k)
        write_character(main_digit_at(first_u + 7 * x() * static_cast<double>(k - first)), k);
}

LabelSymbolPainter::Point LabelSymbolPainter::first_small_position() const {
    const double h = s_.bar_height;
    switch (turn()) {
    case Turn::k90:
        return {s_.left + 10 * x(), s_.top - x()};
    case Turn::k180:
        return {s_.right, s_.top + 9 * x()};
    case Turn::k270:
        return {s_.left + h - x() / 2, s_.bottom + x()};
    default:
        return {s_.left - x(), s_.top + h + x() / 2};
    }
}

LabelSymbolPainter::Point LabelSymbolPainter::last_small_position() const {
    const double h = s_.bar_height;
    switch (turn()) {
    case Turn::k90:
        return {s_.left + 10 * x(), s_.bottom - 6 * x()};
    case Turn::k180:
        return {s_.left + 7 * x(), s_.top + 9 * x()};
    case Turn::k270:
        return {s_.left + h - x() / 2, s_.top + 6 * x()};
    default:
        return {s_.right - 6 * x(), s_.top + h + x() / 2};
    }
}

// The UPC number system and check digits, three points smaller, beside the symbol.
void LabelSymbolPainter::write_small_digits(const std::string& first_text) {
    set_font_size(s_.font_size - 3);
    write_at(first_small_position(), first_text);
    write_at(last_small_position(),
             s_.code.empty() ? std::string() : s_.code.substr(s_.code.size() - 1));
    set_escapement(0);
}

// The EAN-13 leading digit, which has no bars of its own, before the first module.
LabelSymbolPainter::Point LabelSymbolPainter::leading_digit_position() const {
    const double h = s_.bar_height;
    switch (turn()) {
    case Turn::k90:
        return {s_.left + 10 * x(), s_.top};
    case Turn::k180:
        return {s_.right + x(), s_.top + 10 * x()};
    case Turn::k270:
        return {s_.left + h - x(), s_.bottom};
    default:
        return {s_.left, main_digit_at(0).y};
    }
}

void LabelSymbolPainter::draw_ean13_digits() {
    set_digit_escapement();
    write_character(leading_digit_position(), 1);
    write_main_digits(2, 7, 3 * x());
    write_main_digits(8, 13, 49 * x());
    set_escapement(0);
}

void LabelSymbolPainter::draw_ean8_digits() {
    set_digit_escapement();
    write_main_digits(1, 4, 3 * x());
    write_main_digits(5, 8, 35 * x());
    set_escapement(0);
}

void LabelSymbolPainter::draw_upca_digits() {
    set_font_size(s_.font_size);
    set_digit_escapement();
    write_main_digits(2, 6, 10 * x());
    write_main_digits(7, 11, 49 * x());
    write_small_digits(s_.code.substr(0, 1));
}

void LabelSymbolPainter::draw_upce_digits() {
    set_font_size(s_.font_size);
    set_digit_escapement();
    write_main_digits(1, 6, 3 * x());
    write_small_digits("0");
}

float& LabelSymbolPainter::start_edge() {
    switch (turn()) {
    case Turn::k90:
        return s_.top;
    case Turn::k180:
        return s_.right;
    case Turn::k270:
        return s_.bottom;
    default:
        return s_.left;
    }
}

// A bar from the start edge of its first module to the end of its last one, both computed
// as a module's edges are: the start from the record's field, the end one module further.
void LabelSymbolPainter::fill_bar(double first_start, double last_start) {
    const double h = s_.current_bar_height;
    target_.state().brush_colour = s_.colour;
    switch (turn()) {
    case Turn::k90:
        target_.fill_rect(truncated(s_.right), truncated(first_start), truncated(s_.right - h),
                          truncated(last_start + x()));
        break;
    case Turn::k180:
        target_.fill_rect(truncated(first_start), truncated(s_.bottom), truncated(last_start - x()),
                          truncated(s_.bottom - h));
        break;
    case Turn::k270:
        target_.fill_rect(truncated(s_.left), truncated(first_start), truncated(s_.left + h),
                          truncated(last_start - x()));
        break;
    default:
        target_.fill_rect(truncated(first_start), truncated(s_.top), truncated(last_start + x()),
                          truncated(s_.top + h));
    }
}

// Moves the start edge past the quiet zone, then fills each run of neighbouring dark modules
// of one height as one bar: filled module by module, the rounded start of one module and the
// truncated end of the one before it can leave a light line inside a bar. Long modules reach
// five modules further toward the digits.
void LabelSymbolPainter::draw_modules(std::initializer_list<ModuleRange> long_modules) {
    float& edge = start_edge();
    const bool backwards = turn() == Turn::k180 || turn() == Turn::k270;
    const float step = backwards ? -s_.module_width : s_.module_width;
    edge += backwards ? -s_.quiet_zone : s_.quiet_zone;
    const int long_height = truncated(s_.bar_height + 5 * x());
    auto height_of = [&](std::size_t m) {
        for (const ModuleRange& range : long_modules)
            if (m >= range.first && m <= range.last)
                return long_height;
        return s_.bar_height;
    };
    const std::string& modules = s_.modules;
    double bar_start = 0;
    for (std::size_t m = 1; m <= modules.size(); ++m) {
        s_.current_bar_height = height_of(m);
        const bool dark = modules[m - 1] == '1';
        const bool starts_bar =
            dark && (m == 1 || modules[m - 2] != '1' || height_of(m - 1) != s_.current_bar_height);
        const bool ends_bar = dark && (m == modules.size() || modules[m] != '1' ||
                                       height_of(m + 1) != s_.current_bar_height);
        if (starts_bar)
            bar_start = edge;
        if (ends_bar)
            fill_bar(bar_start, edge);
        edge += step;
    }
}

// The ">" after the bars, from the corners before the bars; at 0 and 270 degrees it follows
// the moved start edge.
LabelSymbolPainter::Point LabelSymbolPainter::end_mark_at(const Corners& c, double x_at_90) const {
    const double h = s_.bar_height;
    switch (turn()) {
    case Turn::k90:
        return {x_at_90, c.bottom - 7 * x()};
    case Turn::k180:
        return {c.left + 7 * x(), c.top + 10 * x()};
    case Turn::k270:
        return {c.left + h - x(), s_.bottom};
    default:
        return {s_.left, c.top + h - x()};
    }
}

LabelSymbolPainter::Point LabelSymbolPainter::start_mark_at(const Corners& c) const {
    const double h = s_.bar_height;
    switch (turn()) {
    case Turn::k90:
        return {c.left + 10 * x(), c.top - x()};
    case Turn::k180:
        return {c.right + x(), c.top + 10 * x()};
    case Turn::k270:
        return {c.left + h - x(), c.bottom + x()};
    default:
        return {c.left - x(), c.top + h - x()};
    }
}

void LabelSymbolPainter::draw_ean13_bars(int quiet_zone_marks) {
    const Corners c = corners();
    draw_modules({{1, 3}, {46, 50}, {93, 95}});
    set_mark_escapement();
    if (quiet_zone_marks == 1)
        write_at(end_mark_at(c, c.left + s_.quiet_zone), ">");
    set_escapement(0);
}

void LabelSymbolPainter::draw_ean8_bars(int quiet_zone_marks) {
    const Corners c = corners();
    set_mark_escapement();
    if (quiet_zone_marks == 1) {
        set_font_size(s_.font_size - 1);
        write_at(start_mark_at(c), "<");
    }
    draw_modules({{1, 3}, {32, 36}, {65, 67}});
    if (quiet_zone_marks == 1)
        write_at(end_mark_at(c, c.left + 10 * x()), ">");
    set_escapement(0);
}

void LabelSymbolPainter::draw_upca_bars() {
    draw_modules({{1, 10}, {46, 50}, {86, 95}});
}

void LabelSymbolPainter::draw_upce_bars() {
    draw_modules({{1, 3}, {46, 51}});
}

} // namespace symbols
