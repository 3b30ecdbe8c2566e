/*
 * Checks draw_preview_symbol, which draws a whole preview from PreviewSettings into the layout and
 * the target and returns a caption giving the printed size. The frame first wraps the symbol as
 * the layouts place it. A top or bottom text adds its height to the frame, and a text wider than
 * the frame widens it by the same amount on each side, moving the symbol offsets with it. A dotted
 * frame and solid corner marks are drawn after everything else.
 */
#include "common/recording_target.h"
#include "symbols/preview_symbol.h"

#include <gtest/gtest.h>

#include <cmath>

namespace symbols {
namespace {

// The recording target's fixed metrics at the digit size of factor 1.00 (12 points): a Latin
// character is 252 wide, a CJK character 420, every text 504 high.
class PreviewSymbol : public ::testing::Test {
protected:
    // Factor 1.0 gives the 12-point digit size that the metrics assume; empty top and bottom texts
    // add nothing to the frame, as the base rows show.
    PreviewSettings settings_for(const char* type, const char* digits, const char* check) const {
        return {.magnification = 1.0f,
                .type_name = type,
                .digit_font = "OCR-B 10 BT",
                .text_font = "宋体",
                .top_text = "",
                .bottom_text = "",
                .symbol = {.data_digits = digits,
                           .check_digit = check,
                           .canvas_width = 10583,
                           .canvas_height = 7938}};
    }
    PreviewSettings ean13() const { return settings_for("EAN-13", "690123456789", "2"); }

    double frame_width() const { return layout.g_frame_right - layout.g_frame_left; }
    double frame_height() const { return layout.g_frame_bottom - layout.g_frame_top; }
    // Returns the first call that drew this text, or records a failure and returns an empty call
    // so the test can go on.
    common::DrawCall text_call(const std::string& text) const {
        const std::vector<common::DrawCall> found = target.texts_of(text);
        if (!found.empty())
            return found.front();
        ADD_FAILURE() << "no text " << text;
        return {};
    }

    common::RecordingTarget target;
    PreviewLayout layout;
};

TEST_F(PreviewSymbol, FrameCaptionAndElementBoxOfEachType) {
    struct Case {
        const char* type;
        const char* digits;
        const char* check;
        double width;
        const char* caption;
        float symbol_left;
        float symbol_right;
    };
    // In every row, the caption's millimetres equal the frame width and height in units divided by
    // 100 and truncated: 3993 by 2912 gives 39 mm by 29 mm.
    const std::array<Case, 4> cases{{
        /* 0*/ {"EAN-13", "690123456789", "2", 3993, "打印尺寸: 39 mm * 29 mm", 132, 3861},
        /* 1*/ {"EAN-8", "6901234", "1", 3003, "打印尺寸: 30 mm * 29 mm", 165, 2838},
        /* 2*/ {"UPC-A", "03600029145", "2", 3894, "打印尺寸: 38 mm * 29 mm", 82, 3812},
        /* 3*/ {"UPC-E", "123456", "5", 2508, "打印尺寸: 25 mm * 29 mm", 148, 2360},
    }};
    for (std::size_t row = 0; row < cases.size(); ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        const Case& k = cases[row];
        target.calls.clear();
        // Reset so each row shows that the call itself sets the flag.
        layout.g_preview_drawn = 0;
        EXPECT_EQ(draw_preview_symbol(target, layout, settings_for(k.type, k.digits, k.check)),
                  k.caption);
        EXPECT_EQ(layout.g_preview_drawn, 1);
        EXPECT_EQ(layout.g_symbol_type_name, k.type);
        EXPECT_NEAR(frame_width(), k.width, 1e-9);
        EXPECT_NEAR(frame_height(), 2912, 1e-9);
        EXPECT_EQ(layout.g_symbol_left_offset, k.symbol_left);
        EXPECT_EQ(layout.g_symbol_right_offset, k.symbol_right);
        EXPECT_EQ(layout.g_symbol_top_offset, 252);     // half the height of "容"
        EXPECT_EQ(layout.g_symbol_bottom_offset, 2744); // 2912 less a third of it
        // The initial corners are the frame's own top-left corner, kept as floats.
        EXPECT_EQ(layout.g_frame_left_initial, static_cast<float>(layout.g_frame_left));
        EXPECT_EQ(layout.g_frame_top_initial, static_cast<float>(layout.g_frame_top));
    }
}

TEST_F(PreviewSymbol, DottedFrameAndCornerMarksOutsideIt) {
    draw_preview_symbol(target, layout, ean13());
    const int l = static_cast<int>(layout.g_frame_left), t = static_cast<int>(layout.g_frame_top);
    const int r = static_cast<int>(layout.g_frame_right);
    const int b = static_cast<int>(layout.g_frame_bottom);

    const auto frames = target.calls_of(common::DrawKind::kRectangle);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(std::tie(frames[0].x1, frames[0].y1, frames[0].x2, frames[0].y2),
              std::tie(l, t, r, b));
    EXPECT_EQ(frames[0].state.brush_style, common::BrushStyle::kHollow);
    EXPECT_EQ(frames[0].state.pen_style, common::PenStyle::kDot);
    EXPECT_EQ(frames[0].state.pen_colour, 0xC0C0C0u);

    // Two 300-unit lines leave each corner outward, one vertical and one horizontal, in the order
    // left-top, left-bottom, right-top, right-bottom.
    const std::array<std::array<int, 4>, 8> expected{{
        {l, t - 300, l, t},
        {l - 300, t, l, t},
        {l, b + 300, l, b},
        {l - 300, b, l, b},
        {r, t - 300, r, t},
        {r + 300, t, r, t},
        {r, b + 300, r, b},
        {r + 300, b, r, b},
    }};
    const auto lines = target.calls_of(common::DrawKind::kLine);
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(i));
        EXPECT_EQ((std::array<int, 4>{lines[i].x1, lines[i].y1, lines[i].x2, lines[i].y2}),
                  expected[i]);
        EXPECT_EQ(lines[i].state.pen_style, common::PenStyle::kSolid);
        EXPECT_EQ(lines[i].state.pen_colour, 0x808080u);
    }
    // The frame and marks come after everything else.
    EXPECT_EQ(target.calls.back().kind, common::DrawKind::kLine);
}

// ABC is 3 x 252 = 756 wide, narrower than the 3993 frame, so only the height grows, by one text
// height of 504. The frame top moves up by that amount, and the symbol's top and bottom offsets
// grow by 504 while its left offset stays 132.
TEST_F(PreviewSymbol, NarrowTopTextRaisesTheFrame) {
    PreviewSettings settings = ean13();
    settings.top_text = "ABC"; // 756 wide
    const std::string caption = draw_preview_symbol(target, layout, settings);
    const double top_initial = layout.g_frame_top_initial;

    EXPECT_NEAR(frame_width(), 3993, 1e-9);
    EXPECT_NEAR(frame_height(), 2912 + 504, 1e-9);
    EXPECT_NEAR(layout.g_frame_top, top_initial - 504, 1e-3);
    EXPECT_EQ(caption, "打印尺寸: 39 mm * 34 mm");
    const common::DrawCall text = text_call("ABC");
    EXPECT_EQ(text.x1, static_cast<int>(layout.g_frame_left + 1618)); // (3993 - 756) div 2
    // The text is drawn at the frame top plus g_top_text_y, which is 126.
    EXPECT_EQ(text.y1, static_cast<int>(layout.g_frame_top + 252 - 126));
    EXPECT_EQ(text.state.font.face, "宋体");
    EXPECT_EQ(text.state.font.size, 12);
    EXPECT_EQ(layout.g_added_text_font_size, 12);
    EXPECT_EQ(layout.g_top_text_x, 1618);
    EXPECT_NEAR(layout.g_top_text_y, 126, 1e-3);
    EXPECT_EQ(layout.g_symbol_top_offset, 252 + 504);
    EXPECT_EQ(layout.g_symbol_bottom_offset, 2744 + 504);
    EXPECT_EQ(layout.g_symbol_left_offset, 132);
    // The digits stay in the digit face.
    EXPECT_EQ(text_call("9").state.font.face, "OCR-B 10 BT");
}

TEST_F(PreviewSymbol, WideTextsWidenTheFrameAndMoveTheSymbolWithThem) {
    PreviewSettings settings = ean13();
    settings.top_text = "条码条码条码条码条码";      // 10 x 420 = 4200 wide
    settings.bottom_text = "条码条码条码条码条码条"; // 4620 wide
    const std::string caption = draw_preview_symbol(target, layout, settings);

    // 3993 -> 3993 + 2 x 103 = 4199 (the halving truncated) -> 4199 + 2 x 210 = 4619
    EXPECT_NEAR(frame_width(), 4619, 1e-9);
    // A height of 2912 + 2 x 504 = 3920 and a width of 4619 truncate to 39 mm and 46 mm.
    EXPECT_EQ(caption, "打印尺寸: 46 mm * 39 mm");
    // Each widening moves the symbol right by its half, first 103 and then 210.
    EXPECT_EQ(layout.g_symbol_left_offset, 132 + 103 + 210);
    EXPECT_EQ(layout.g_symbol_right_offset, 3861 + 103 + 210);
    // Each text starts at the frame's left edge as it stood when the text was placed.
    EXPECT_EQ(layout.g_bottom_text_x, 0);
    EXPECT_EQ(layout.g_top_text_x, 210);
    EXPECT_EQ(text_call(settings.bottom_text).x1, static_cast<int>(layout.g_frame_left));
}

TEST_F(PreviewSymbol, BottomTextOffsetIsMeasuredFromTheFrameTop) {
    struct Case {
        const char* top_text;
        float bottom_text_y;
    };
    const std::array<Case, 2> cases{{
        /* 0*/ {"", 2912 - 252 + 126},          // inside the frame, below the digits
        /* 1*/ {"ABC", 2912 - 252 + 126 + 504}, // the frame top raised by the top text
    }};
    for (std::size_t row = 0; row < cases.size(); ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        PreviewSettings settings = ean13();
        settings.top_text = cases[row].top_text;
        settings.bottom_text = "XY"; // 504 wide
        target.calls.clear();
        draw_preview_symbol(target, layout, settings);
        EXPECT_NEAR(layout.g_bottom_text_y, cases[row].bottom_text_y, 1e-3);
        EXPECT_EQ(layout.g_bottom_text_x, 1744); // (3993 - 504) div 2
        const common::DrawCall text = text_call("XY");
        EXPECT_EQ(text.y1, static_cast<int>(layout.g_frame_top + cases[row].bottom_text_y));
        // Each text present adds 504 to the height: one text in row 0, two in row 1.
        EXPECT_NEAR(frame_height(), 2912 + 504 * (row + 1), 1e-9);
    }
}

} // namespace
} // namespace symbols
