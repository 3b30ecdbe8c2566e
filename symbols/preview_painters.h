#pragma once

#include "common/colour.h"
#include "common/draw_target.h"
#include "symbols/number_sets.h"
#include "symbols/preview_layout.h"

#include <array>

// The bar painters of the main window's preview: one per guard pattern and one per digit value.
// They read the painter state of PreviewLayout, fill the bars at the cursor and never move it;
// the layouts advance the cursor.

namespace symbols {

// What a painter draws with: the drawing canvas, the painter state and the bar colour.
struct PreviewPaint {
    common::DrawTarget& target;
    const PreviewLayout& layout;
    common::Colour bar_colour;
};

void draw_preview_start_guard(const PreviewPaint& paint);
void draw_preview_centre_guard(const PreviewPaint& paint);
void draw_preview_end_guard(const PreviewPaint& paint);

void draw_preview_digit_0(const PreviewPaint& paint, int number_set);
void draw_preview_digit_1(const PreviewPaint& paint, int number_set);
void draw_preview_digit_2(const PreviewPaint& paint, int number_set);
void draw_preview_digit_3(const PreviewPaint& paint, int number_set);
void draw_preview_digit_4(const PreviewPaint& paint, int number_set);
void draw_preview_digit_5(const PreviewPaint& paint, int number_set);
void draw_preview_digit_6(const PreviewPaint& paint, int number_set);
void draw_preview_digit_7(const PreviewPaint& paint, int number_set);
void draw_preview_digit_8(const PreviewPaint& paint, int number_set);
void draw_preview_digit_9(const PreviewPaint& paint, int number_set);

using DigitPainter = void (*)(const PreviewPaint&, int);
// The painter of each digit value.
inline constexpr std::array<DigitPainter, 10> kDigitPainters{
    draw_preview_digit_0, draw_preview_digit_1, draw_preview_digit_2, draw_preview_digit_3,
    draw_preview_digit_4, draw_preview_digit_5, draw_preview_digit_6, draw_preview_digit_7,
    draw_preview_digit_8, draw_preview_digit_9};

// The guard height G = H + 5 X, truncated.
int preview_guard_height(const PreviewLayout& layout);

} // namespace symbols
