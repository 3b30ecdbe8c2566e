/*
 * Paints the preview's bars for guards and digit characters at the cursor held in PreviewLayout.
 * Each dark module is filled as its own rectangle from g_symbol_top downward in the bar colour, at
 * either the bar height or the guard height H + 5 X. Guards choose their modules by the type named
 * in g_symbol_type_name and paint nothing for an unknown name. Digits take their pattern from
 * number_sets.h and shift bar edges by the width correction for 1, 2, 7 and 8.
 */
#include "symbols/preview_painters.h"

#include "platform/internal_failure.h"
#include "symbols/symbol_type.h"
#include "symbols/truncated.h"

#include <initializer_list>
#include <string_view>

namespace symbols {
namespace {

double module_edge(const PreviewLayout& layout, int module) {
    // X is widened to double before the multiplication, so edges are computed in double precision
    // from the single-precision width.
    return layout.g_cursor_x + module * static_cast<double>(layout.g_module_width);
}

void fill_bar(const PreviewPaint& paint, double left, double right, int height) {
    const double top = paint.layout.g_symbol_top;
    // The brush colour is set before every bar, so each fill uses the bar colour whatever earlier
    // drawing left in the target.
    paint.target.state().brush_colour = paint.bar_colour;
    paint.target.fill_rect(truncated(left), truncated(top), truncated(right),
                           truncated(top + height));
}

void fill_guard_modules(const PreviewPaint& paint, std::initializer_list<int> modules) {
    const int height = preview_guard_height(paint.layout);
    for (int module : modules)
        fill_bar(paint, module_edge(paint.layout, module), module_edge(paint.layout, module + 1),
                 height);
}

int character_bar_height(const PreviewLayout& layout) {
    const auto type = symbols::symbol_type_from_name(layout.g_symbol_type_name);
    // An unknown type name gives a height of 0.
    if (!type)
        return 0;
    // Only UPC-A's long-bar characters reach the guard height; every other character uses H.
    if (*type == symbols::kUpcA && layout.g_long_bars == 1)
        return preview_guard_height(layout);
    return layout.g_bar_height;
}

// How much each bar of the digit widens (negative: narrows) in the set: the correction of
// GB 12904-2003 for the characters 1, 2, 7 and 8.
double bar_width_change(int digit, int number_set, float correction) {
    const bool one_or_two = digit == 1 || digit == 2;
    const bool seven_or_eight = digit == 7 || digit == 8;
    if (!one_or_two && !seven_or_eight)
        return 0.0;
    // For example, digit 1 narrows by c in set A and widens by c in B or C; digit 7 widens in A
    // and narrows in B and C.
    const bool narrower = number_set == kSetA ? one_or_two : seven_or_eight;
    return narrower ? -static_cast<double>(correction) : static_cast<double>(correction);
}

void paint_digit(const PreviewPaint& paint, int digit, int number_set) {
    if (number_set < kSetA || number_set > kSetC)
        platform::internal_failure(platform::kIndexOutOfRange, "下标越界");
    const std::string_view pattern = number_set_pattern(digit, number_set);
    const int height = character_bar_height(paint.layout);
    const double change = bar_width_change(digit, number_set, paint.layout.g_width_correction);
    // Sets A and B move the left edge of each bar, set C the right edge.
    for (int k = 0; k < 7; ++k) {
        if (pattern[k] != '1')
            continue;
        double left = module_edge(paint.layout, k);
        double right = module_edge(paint.layout, k + 1);
        // Modules are filled one by one, but only a bar's first module (sets A and B) or its last
        // module (set C) is shifted, so each bar changes width once. For digit 1 in set A,
        // "0011001", the left edges at modules 2 and 6 move c to the right.
        const bool starts_bar = k == 0 || pattern[k - 1] == '0';
        const bool ends_bar = k == 6 || pattern[k + 1] == '0';
        if (number_set != kSetC && starts_bar)
            left -= change;
        if (number_set == kSetC && ends_bar)
            right += change;
        fill_bar(paint, left, right, height);
    }
}

bool has_centre_guard(const std::string& type_name) {
    const auto type = symbols::symbol_type_from_name(type_name);
    return type && *type != symbols::kUpcE;
}

} // namespace

int preview_guard_height(const PreviewLayout& layout) {
    // For example, H = 2285 and X = 33.0 give 2285 + 165 = 2450.
    return truncated(layout.g_bar_height + 5 * static_cast<double>(layout.g_module_width));
}

void draw_preview_start_guard(const PreviewPaint& paint) {
    if (symbols::symbol_type_from_name(paint.layout.g_symbol_type_name))
        fill_guard_modules(paint, {0, 2});
}

void draw_preview_centre_guard(const PreviewPaint& paint) {
    // UPC-E and unknown names paint no centre guard.
    if (has_centre_guard(paint.layout.g_symbol_type_name))
        fill_guard_modules(paint, {1, 3});
}

void draw_preview_end_guard(const PreviewPaint& paint) {
    const auto type = symbols::symbol_type_from_name(paint.layout.g_symbol_type_name);
    if (!type)
        return;
    // UPC-E's end guard is six modules, dark at 1, 3 and 5; the other types repeat the start
    // guard's modules 0 and 2.
    if (*type == symbols::kUpcE)
        fill_guard_modules(paint, {1, 3, 5});
    else
        fill_guard_modules(paint, {0, 2});
}

// Each digit painter passes its own value to paint_digit, where a set outside 1..3 is an internal
// failure.
void draw_preview_digit_0(const PreviewPaint& paint, int number_set) {
    paint_digit(paint, 0, number_set);
}
void draw_preview_digit_1(const PreviewPaint& paint, int number_set) {
    paint_digit(paint, 1, number_set);
}
void draw_preview_digit_2(const PreviewPaint& paint, int number_set) {
    paint_digit(paint, 2, number_set);
}
void draw_preview_digit_3(const PreviewPaint& paint, int number_set) {
    paint_digit(paint, 3, number_set);
}
void draw_preview_digit_4(const PreviewPaint& paint, int number_set) {
    paint_digit(paint, 4, number_set);
}
void draw_preview_digit_5(const PreviewPaint& paint, int number_set) {
    paint_digit(paint, 5, number_set);
}
void draw_preview_digit_6(const PreviewPaint& paint, int number_set) {
    paint_digit(paint, 6, number_set);
}
void draw_preview_digit_7(const PreviewPaint& paint, int number_set) {
    paint_digit(paint, 7, number_set);
}
void draw_preview_digit_8(const PreviewPaint& paint, int number_set) {
    paint_digit(paint, 8, number_set);
}
void draw_preview_digit_9(const PreviewPaint& paint, int number_set) {
    paint_digit(paint, 9, number_set);
}

} // namespace symbols
