/*
 * Checks the painters that draw one digit or guard as filled rectangles through a PreviewPaint
 * bound to the recording target, the layout and a bar colour. SetUp sets the cursor, top, module
 * width, width correction and bar height so every edge can be worked out by hand. The cases cover
 * how the width correction moves bar edges, how guard height follows the module width, which
 * guards each type name draws, and when character bars reach guard height.
 */
#include "common/recording_target.h"
#include "symbols/preview_painters.h"
#include "symbols/preview_tables.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace symbols {
namespace {

using Spans = std::vector<std::pair<int, int>>; // left and right edge of each bar

class PreviewPainters : public ::testing::Test {
protected:
    // With x = 1000 and X = 33, module k spans 1000 + 33k to 1000 + 33(k + 1); the type name
    // EAN-13 gives normal character heights.
    void SetUp() override {
        layout.g_symbol_type_name = "EAN-13";
        layout.g_cursor_x = 1000;
        layout.g_symbol_top = 500;
        layout.g_module_width = 33.0f;
        layout.g_width_correction = 2.5f;
        layout.g_bar_height = 2285;
    }

    // Reads every call, whatever its kind, so an unexpected non-rectangle draw also shows as a
    // mismatch.
    Spans spans() const {
        Spans result;
        for (const common::DrawCall& call : target.calls)
            result.emplace_back(call.x1, call.x2);
        return result;
    }
    std::vector<int> heights() const {
        std::vector<int> result;
        for (const common::DrawCall& call : target.calls)
            result.push_back(call.y2 - call.y1);
        return result;
    }

    static constexpr common::Colour kBarColour = 0x3366AA;
    common::RecordingTarget target;
    PreviewLayout layout;
    // Declared after target and layout, so both are built before paint is initialised with them.
    PreviewPaint paint{target, layout, kBarColour};
};

TEST_F(PreviewPainters, DigitBarsWithTheWidthCorrection) {
    // x = 1000, X = 33, c = 2.5: the edges of the rectangle table, truncated.
    struct Case {
        int digit;
        int number_set;
        Spans bars;
    };
    // Row 0, digit 1 in set A (0011001): the run of bars at modules 2-3 starts at 1000 + 2 x 33 +
    // 2.5 = 1068.5, truncated to 1068. The inner edge 1099 and the right edge 1132 stay on the
    // grid, and the bar at module 6 starts at 1198 + 2.5, truncated to 1200.
    const std::array<Case, 14> cases{{
        /* 0*/ {1, kSetA, {{1068, 1099}, {1099, 1132}, {1200, 1231}}},
        /* 1*/ {1, kSetB, {{1030, 1066}, {1066, 1099}, {1162, 1198}, {1198, 1231}}},
        /* 2*/ {1, kSetC, {{1000, 1033}, {1033, 1068}, {1132, 1165}, {1165, 1200}}},
        /* 3*/ {2, kSetA, {{1068, 1099}, {1167, 1198}, {1198, 1231}}},
        /* 4*/ {2, kSetB, {{1063, 1099}, {1099, 1132}, {1162, 1198}, {1198, 1231}}},
        /* 5*/ {2, kSetC, {{1000, 1033}, {1033, 1068}, {1099, 1132}, {1132, 1167}}},
        /* 6*/ {7, kSetA, {{1030, 1066}, {1066, 1099}, {1099, 1132}, {1162, 1198}, {1198, 1231}}},
        /* 7*/ {7, kSetB, {{1068, 1099}, {1200, 1231}}},
        /* 8*/ {7, kSetC, {{1000, 1030}, {1132, 1162}}},
        /* 9*/ {8, kSetA, {{1030, 1066}, {1066, 1099}, {1129, 1165}, {1165, 1198}, {1198, 1231}}},
        /*10*/ {8, kSetB, {{1101, 1132}, {1200, 1231}}},
        /*11*/ {8, kSetC, {{1000, 1030}, {1099, 1129}}},
        // Other digits lie on the module grid, one rectangle per bar module.
        /*12*/ {0, kSetC, {{1000, 1033}, {1033, 1066}, {1066, 1099}, {1165, 1198}}},
        /*13*/ {6, kSetB, {{1132, 1165}, {1198, 1231}}},
    }};
    for (std::size_t row = 0; row < cases.size(); ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        target.calls.clear();
        kDigitPainters[cases[row].digit](paint, cases[row].number_set);
        EXPECT_EQ(spans(), cases[row].bars);
        for (const common::DrawCall& call : target.calls) {
            EXPECT_EQ(call.kind, common::DrawKind::kFillRect);
            EXPECT_EQ(call.y1, 500);
            EXPECT_EQ(call.y2, 500 + 2285);
            EXPECT_EQ(call.state.brush_colour, kBarColour);
        }
        // Digit painters must leave g_cursor_x unchanged.
        EXPECT_EQ(layout.g_cursor_x, 1000);
    }
}

// A guard is the bar height plus 5 modules: at factor 1.00, 2285 + 5 x 33 = 2450; the other rows
// take both values from their magnification row.
TEST_F(PreviewPainters, GuardHeightFromTheSinglePrecisionModuleWidth) {
    struct Case {
        double factor;
        int guard_height;
    };
    const std::array<Case, 5> cases{{
        /* 0*/ {0.80, 1959},
        /* 1*/ {1.00, 2450},
        /* 2*/ {1.20, 2939},
        /* 3*/ {1.60, 3919},
        /* 4*/ {2.00, 4900},
    }};
    for (std::size_t row = 0; row < cases.size(); ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        const symbols::PreviewMagnificationRow* magnification =
            symbols::find_preview_row(cases[row].factor);
        ASSERT_NE(magnification, nullptr);
        layout.g_module_width = magnification->module_width;
        layout.g_bar_height = magnification->default_bar_height;
        target.calls.clear();
        draw_preview_start_guard(paint);
        // The start guard 101 gives two rectangles of equal height.
        EXPECT_EQ(heights(), std::vector<int>(2, cases[row].guard_height));
    }
}

// Bars are at modules 0 and 2 for the start guard, 1 and 3 for the centre guard 01010, and 1, 3
// and 5 for the UPC-E end guard 010101. UPC-E has no centre guard, and a name that matches no type
// exactly draws nothing.
TEST_F(PreviewPainters, GuardsByType) {
    enum Guard { kStart, kCentre, kEnd };
    struct Case {
        const char* type;
        Guard guard;
        Spans bars;
    };
    const std::array<Case, 9> cases{{
        /* 0*/ {"EAN-13", kStart, {{1000, 1033}, {1066, 1099}}},
        /* 1*/ {"UPC-E", kStart, {{1000, 1033}, {1066, 1099}}},
        /* 2*/ {"EAN-8", kCentre, {{1033, 1066}, {1099, 1132}}},
        /* 3*/ {"UPC-A", kCentre, {{1033, 1066}, {1099, 1132}}},
        /* 4*/ {"UPC-E", kCentre, {}},
        /* 5*/ {"UPC-A", kEnd, {{1000, 1033}, {1066, 1099}}},
        /* 6*/ {"UPC-E", kEnd, {{1033, 1066}, {1099, 1132}, {1165, 1198}}},
        /* 7*/ {"upc-e", kStart, {}}, // the type names compare exactly
        /* 8*/ {"", kEnd, {}},
    }};
    for (std::size_t row = 0; row < cases.size(); ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        layout.g_symbol_type_name = cases[row].type;
        target.calls.clear();
        switch (cases[row].guard) {
        case kStart:
            draw_preview_start_guard(paint);
            break;
        case kCentre:
            draw_preview_centre_guard(paint);
            break;
        case kEnd:
            draw_preview_end_guard(paint);
            break;
        }
        EXPECT_EQ(spans(), cases[row].bars);
        for (int height : heights())
            EXPECT_EQ(height, 2450);
    }
}

// Only UPC-A with g_long_bars set draws its characters at guard height, 2450; a name matching no
// type gives zero-height rectangles, still three of them.
TEST_F(PreviewPainters, CharacterBarHeightByTypeAndLongBars) {
    struct Case {
        const char* type;
        int long_bars;
        int height;
    };
    const std::array<Case, 5> cases{{
        /* 0*/ {"UPC-A", 1, 2450}, // as tall as the guards
        /* 1*/ {"UPC-A", 0, 2285},
        /* 2*/ {"EAN-13", 1, 2285}, // only UPC-A has long characters
        /* 3*/ {"UPC-E", 1, 2285},
        /* 4*/ {"ISBN", 0, 0},
    }};
    for (std::size_t row = 0; row < cases.size(); ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        layout.g_symbol_type_name = cases[row].type;
        layout.g_long_bars = cases[row].long_bars;
        target.calls.clear();
        draw_preview_digit_5(paint, kSetA);
        ASSERT_EQ(target.calls.size(), 3u); // 0110001
        EXPECT_EQ(heights(), std::vector<int>(3, cases[row].height));
    }
}

} // namespace
} // namespace symbols
