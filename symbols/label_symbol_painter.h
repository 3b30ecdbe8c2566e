/*
 * Paints one EAN or UPC symbol's digits and bars onto a drawing target, reading positions, sizes
 * and the module string from a shared SymbolDrawState. Digit painters set an escapement from the
 * rotation, write characters at rotated positions and reset it. Bar painters fill runs of dark
 * modules while moving the record's start edge forward, so digits must be painted before the bars,
 * and mark positions come from corners saved beforehand.
 */
#pragma once

#include "symbols/label_symbol_renderer.h"

#include <initializer_list>
#include <string>

// The bar, digit and quiet-zone-mark painters of one target. They keep no state of their own:
// they read the target's record and advance its start edge.

namespace symbols {

class LabelSymbolPainter {
public:
    LabelSymbolPainter(SymbolDrawState& state, common::DrawTarget& target, SymbolTarget which)
        : s_(state), target_(target), which_(which) {}

    void draw_ean13_digits();
    void draw_ean8_digits();
    void draw_upca_digits();
    void draw_upce_digits();

    void draw_ean13_bars(int quiet_zone_marks);
    void draw_ean8_bars(int quiet_zone_marks);
    void draw_upca_bars();
    void draw_upce_bars();

private:
    // Its order indexes the escapement tables; any angle other than 90, 180 or 270 counts as k0.
    enum class Turn { k0, k90, k180, k270 };
    struct Point {
        double x;
        double y;
    };
    struct Corners {
        float left, top, right, bottom;
    };

    Turn turn() const;
    double x() const { return s_.module_width; }
    Corners corners() const { return {s_.left, s_.top, s_.right, s_.bottom}; }

    void write_at(Point p, const std::string& text);
    void write_character(Point p, std::size_t position);
    void set_font_size(int size) { target_.state().font.size = size; }
    void set_escapement(int escapement) { target_.state().font.escapement = escapement; }
    void set_digit_escapement();
    void set_mark_escapement();

    Point main_digit_at(double u) const;
    Point leading_digit_position() const;

    void write_main_digits(std::size_t first, std::size_t last, double first_u);
    Point first_small_position() const;
    Point last_small_position() const;
    void write_small_digits(const std::string& first_text);

    struct ModuleRange {
        std::size_t first, last;
    };
    void draw_modules(std::initializer_list<ModuleRange> long_modules);
    void fill_bar(double first_start, double last_start);
    // A reference to the left, top, right or bottom field at 0, 90, 180 and 270 degrees.
    float& start_edge();
    Point start_mark_at(const Corners& c) const;
    Point end_mark_at(const Corners& c, double x_at_90) const;

    SymbolDrawState& s_;
    common::DrawTarget& target_;
    SymbolTarget which_;
};

} // namespace symbols
