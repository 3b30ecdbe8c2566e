/*
 * Checks the per-type preview layout functions, which centre a symbol on the canvas, fill
 * PreviewLayout with the frame, bar height and font size, and record fills and texts on a
 * RecordingTarget. kGeometries gives each type's expected guard bars, digits and marks in modules.
 * The tests turn these into device units using the module width and centring sizes of the
 * magnification row that find_preview_row returns for the same factor. The fixture's draw clears
 * earlier calls before each layout call, so every check sees one drawing only. The last test reads
 * the stored number-set tables.
 */
#include "common/recording_target.h"
#include "symbols/preview_layouts.h"
#include "symbols/preview_painters.h"
#include "symbols/preview_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace symbols {
namespace {

using LayoutFunction = void (*)(common::DrawTarget&, PreviewLayout&, const PreviewSymbolInput&);

// Equality is defaulted so whole vectors of texts can be compared; PrintTo lets gtest print a
// mismatch readably.
struct Text {
    std::string text;
    int x;
    int y;
    int size;
    bool operator==(const Text&) const = default;
};

void PrintTo(const Text& t, std::ostream* os) {
    *os << "\"" << t.text << "\" at " << t.x << "," << t.y << " size " << t.size;
}

// Passed to the layouts, and used again to work out the expected centring offsets x0 and y0.
constexpr int kCanvasWidth = 10000;
constexpr int kCanvasHeight = 8000;

// One type's positions of the layout summary, in modules X from the left edge of the start
// guard.
struct TypeGeometry {
    symbols::SymbolType type;
    LayoutFunction draw;
    const char* digits;
    const char* check;
    // Frame edges in modules; a negative left edge reaches past the start guard to hold the
    // leading digit or mark.
    int frame_left;
    int frame_right;
    std::vector<int> guard_bars; // left edges of the guard bars
    // Each text with its left edge in modules, drawn at the digit size; small_texts hold the marks
    // and the UPC end digits, drawn 3 points smaller and at a lower row.
    std::vector<std::pair<std::string, int>> digit_texts;
    std::vector<std::pair<std::string, int>> small_texts;
};

// Digits sit every 7 modules after the guards: the EAN-13 left digits start at 3, and the right
// digits start at 49, after the centre guard at 45. For UPC-E, the guard bars 46, 48 and 50 are
// the bars of the end guard 010101, which starts at 45.
const std::array<TypeGeometry, 4> kGeometries{{
    /* 0*/ {symbols::kEan13,
            draw_preview_ean13,
            "690123456789",
            "2",
            -15,
            106,
            {0, 2, 46, 48, 92, 94},
            {{"6", -11},
             {"9", 3},
             {"0", 10},
             {"1", 17},
             {"2", 24},
             {"3", 31},
             {"4", 38},
             {"5", 49},
             {"6", 56},
             {"7", 63},
             {"8", 70},
             {"9", 77},
             {"2", 84}},
            {{">", 96}}},
    /* 1*/
    {symbols::kEan8,
     draw_preview_ean8,
     "6901234",
     "1",
     -13,
     78,
     {0, 2, 32, 34, 64, 66},
     {{"6", 3}, {"9", 10}, {"0", 17}, {"1", 24}, {"2", 35}, {"3", 42}, {"4", 49}, {"1", 56}},
     {{"<", -6}, {">", 67}}},
    /* 2*/
    {symbols::kUpcA,
     draw_preview_upca,
     "03600029145",
     "2",
     -12,
     106,
     {0, 2, 46, 48, 92, 94},
     {{"3", 10},
      {"6", 17},
      {"0", 24},
      {"0", 31},
      {"0", 38},
      {"2", 49},
      {"9", 56},
      {"1", 63},
      {"4", 70},
      {"5", 77}},
     {{"0", -9}, {"2", 98}}},
    /* 3*/
    {symbols::kUpcE,
     draw_preview_upce,
     "123456",
     "5",
     -14,
     62,
     {0, 2, 46, 48, 50},
     {{"1", 3}, {"2", 10}, {"3", 17}, {"4", 24}, {"5", 31}, {"6", 38}},
     {{"0", -9}, {"5", 52}}},
}};

class PreviewLayouts : public ::testing::Test {
protected:
    // The colour passed here is checked on the bars in Ean13AtFactorOneInNumbers.
    PreviewSymbolInput input_for(const TypeGeometry& g, bool digits, bool marks) const {
        return {.data_digits = g.digits,
                .check_digit = g.check,
                .show_digits = digits,
                .show_quiet_zone_marks = marks,
                .canvas_width = kCanvasWidth,
                .canvas_height = kCanvasHeight,
                .colour = 0x112233};
    }

    // The factor is cast to float to match the layout field it is stored in.
    void draw(const TypeGeometry& g, double factor, bool digits = true, bool marks = true) {
        target.calls.clear();
        layout.g_magnification = static_cast<float>(factor);
        layout.g_symbol_type_name = std::string(symbols::kSymbolTypes[g.type].name);
        target.state().font.size = 5; // the layouts set their own sizes
        g.draw(target, layout, input_for(g, digits, marks));
    }

    // Keeps the font size each text was drawn with, taken from the call's recorded state rather
    // than the target's final state.
    std::vector<Text> texts() const {
        std::vector<Text> result;
        for (const common::DrawCall& call : target.calls_of(common::DrawKind::kText))
            result.push_back({call.text, call.x1, call.y1, call.state.font.size});
        return result;
    }

    common::RecordingTarget target;
    PreviewLayout layout;
};

TEST_F(PreviewLayouts, PositionsOfEveryTypeAtThreeFactors) {
    for (std::size_t row = 0; row < kGeometries.size(); ++row) {
        const TypeGeometry& g = kGeometries[row];
        for (double factor : {0.80, 1.00, 2.00}) {
            SCOPED_TRACE("row " + std::to_string(row) + ", factor " + std::to_string(factor));
            draw(g, factor);
            const symbols::PreviewMagnificationRow& m = *symbols::find_preview_row(factor);
            const double X = m.module_width;
            // The symbol is centred by the type's centring size, not by the frame: for EAN-13 at
            // factor 1.00, (10000 - 3200) / 2 = 3400.
            const double x0 = (kCanvasWidth - m.centring_width[g.type]) / 2.0;
            const double y0 = (kCanvasHeight - m.centring_height[g.type]) / 2.0;
            const int H = m.default_bar_height;
            // Adds in double and truncates once, because the layouts' positions are compared
            // exactly.
            const auto at = [&](int modules) { return static_cast<int>(x0 + modules * X); };

            EXPECT_DOUBLE_EQ(layout.g_frame_left, x0 + g.frame_left * X);
            EXPECT_NEAR(layout.g_frame_right, x0 + g.frame_right * X, 1e-9);
            // The frame reaches 5 X above the symbol top and 14 X below the bars, 19 X in all
            // beyond the bar height.
            EXPECT_DOUBLE_EQ(layout.g_frame_top, y0 - 5 * X);
            EXPECT_DOUBLE_EQ(layout.g_frame_bottom, y0 + H + 14 * X);
            EXPECT_EQ(layout.g_bar_height, H);
            EXPECT_EQ(layout.g_digit_font_size, m.digit_font_size);
            EXPECT_EQ(target.state().font.size, m.digit_font_size);

            std::vector<int> guard_lefts;
            // Guard bars are found only by being exactly 5 X taller than H after truncation; at
            // factor 1.00, 2285 + 5 x 33 = 2450.
            const int guard_height = static_cast<int>(H + 5 * X);
            for (const common::DrawCall& bar : target.calls_of(common::DrawKind::kFillRect))
                if (bar.y2 - bar.y1 == guard_height)
                    guard_lefts.push_back(bar.x1);
            for (int modules : g.guard_bars)
                EXPECT_NE(std::find(guard_lefts.begin(), guard_lefts.end(), at(modules)),
                          guard_lefts.end())
                    << "guard bar at " << modules << " X";

            std::vector<Text> expected;
            // Digits hang half a module below the bars; small texts drop by the row's
            // small_text_drop, counted in modules.
            const int digit_y = static_cast<int>(y0 + H + X / 2);
            const int small_y = static_cast<int>(y0 + H + m.small_text_drop * X);
            for (const auto& [text, modules] : g.digit_texts)
                expected.push_back({text, at(modules), digit_y, m.digit_font_size});
            for (const auto& [text, modules] : g.small_texts)
                expected.push_back({text, at(modules), small_y, m.digit_font_size - 3});
            std::vector<Text> written = texts();
            // Both lists are sorted by position, so the order in which a layout writes its texts
            // does not matter.
            const auto by_position = [](const Text& a, const Text& b) {
                return std::tie(a.x, a.y) < std::tie(b.x, b.y);
            };
            std::sort(expected.begin(), expected.end(), by_position);
            std::sort(written.begin(), written.end(), by_position);
            EXPECT_EQ(written, expected);
        }
    }
}

TEST_F(PreviewLayouts, Ean13AtFactorOneInNumbers) {
    draw(kGeometries[0], 1.00);
    // x0 = (10000 - 3200) / 2, y0 = (8000 - 3100) / 2
    EXPECT_EQ(layout.g_frame_left, 3400 - 495);
    EXPECT_EQ(layout.g_frame_right, 3400 + 3498);
    EXPECT_EQ(layout.g_frame_right - layout.g_frame_left, 3993); // 121 X
    EXPECT_EQ(layout.g_frame_bottom - layout.g_frame_top, 2912); // 2285 + 19 X
    EXPECT_EQ(layout.g_cursor_x, 3400 + 92 * 33);                // left at the end guard
    const auto bars = target.calls_of(common::DrawKind::kFillRect);
    ASSERT_FALSE(bars.empty());
    // The first fill is the start guard's left bar: at x0, starting at y0 = (8000 - 3100) / 2 =
    // 2450, and as tall as a guard, 2285 + 5 x 33.
    EXPECT_EQ(bars.front().x1, 3400);
    EXPECT_EQ(bars.front().y1, 2450);
    EXPECT_EQ(bars.front().y2, 2450 + 2450);
    EXPECT_EQ(bars.front().state.brush_colour, 0x112233u);
}

// The drop shrinks from 2.5 modules to 1 as the factor rises; each case takes the last written
// text to be the '>' mark.
TEST_F(PreviewLayouts, ReducedTextsDropByTheFactor) {
    struct Case {
        double factor;
        double drop_modules;
    };
    const std::array<Case, 5> cases{{
        /* 0*/ {1.40, 2.5},
        /* 1*/ {1.50, 2.0},
        /* 2*/ {1.60, 2.0},
        /* 3*/ {1.90, 1.5},
        /* 4*/ {2.00, 1.0},
    }};
    for (std::size_t row = 0; row < cases.size(); ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        draw(kGeometries[0], cases[row].factor);
        const auto written = texts();
        const double X = layout.g_module_width;
        EXPECT_EQ(written.back().text, ">");
        EXPECT_EQ(written.back().y, static_cast<int>(layout.g_symbol_top + layout.g_bar_height +
                                                     cases[row].drop_modules * X));
    }
}

// The digits box hides the normal digits and the marks box hides '<' and '>'. Row 6 shows UPC-E's
// system digit 0 and check digit 5 as small texts around its six digits. Whichever boxes are set,
// the target is left at the 12-point digit size.
TEST_F(PreviewLayouts, DigitsAndMarksFollowTheirCheckBoxes) {
    struct Case {
        std::size_t type_row;
        bool digits;
        bool marks;
        std::vector<std::string> texts;
    };
    const std::array<Case, 7> cases{{
        /* 0*/ {0, false, true, {">"}},
        /* 1*/ {0, true, false, {"6", "9", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "2"}},
        /* 2*/ {1, false, true, {"<", ">"}},
        /* 3*/ {1, false, false, {}},
        /* 4*/ {2, false, true, {}}, // no marks, and the small digits follow the digits box
        /* 5*/ {3, false, true, {}},
        /* 6*/ {3, true, true, {"0", "1", "2", "3", "4", "5", "6", "5"}},
    }};
    for (std::size_t row = 0; row < cases.size(); ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        const Case& k = cases[row];
        draw(kGeometries[k.type_row], 1.00, k.digits, k.marks);
        std::vector<std::string> written;
        for (const Text& t : texts())
            written.push_back(t.text);
        EXPECT_EQ(written, k.texts);
        EXPECT_EQ(target.state().font.size, 12);
    }
}

// With g_custom_bar_height set, every layout keeps the preset 3000, and at factor 0.80 the frame
// height uses the single-precision module width 26.4f. Once the flag is cleared, EAN-8 takes the
// row's default of 2285.
TEST_F(PreviewLayouts, CustomBarHeightStaysForEveryType) {
    layout.g_custom_bar_height = 1;
    layout.g_bar_height = 3000;
    for (std::size_t row = 0; row < kGeometries.size(); ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        draw(kGeometries[row], 0.80);
        EXPECT_EQ(layout.g_bar_height, 3000);
        EXPECT_DOUBLE_EQ(layout.g_frame_bottom - layout.g_frame_top,
                         3000 + 19 * static_cast<double>(26.4f));
    }
    layout.g_custom_bar_height = 0;
    draw(kGeometries[1], 1.00);
    EXPECT_EQ(layout.g_bar_height, 2285); // EAN-8 as tall as EAN-13
}

// ean13_number_sets is looked up by the leading digit and upce_number_sets by the check digit;
// letters writes '?' for any set other than A or B, so a set C entry fails the comparison.
TEST(PreviewNumberSets, ReadFromTheStoredTables) {
    struct Case {
        int digit;
        const char* ean13; // by the leading digit
        const char* upce;  // by the check digit
    };
    const std::array<Case, 10> cases{{
        /* 0*/ {0, "AAAAAA", "BBBAAA"},
        /* 1*/ {1, "AABABB", "BBABAA"},
        /* 2*/ {2, "AABBAB", "BBAABA"},
        /* 3*/ {3, "AABBBA", "BBAAAB"},
        /* 4*/ {4, "ABAABB", "BABBAA"},
        /* 5*/ {5, "ABBAAB", "BAABBA"},
        /* 6*/ {6, "ABBBAA", "BAAABB"},
        /* 7*/ {7, "ABABAB", "BABABA"},
        /* 8*/ {8, "ABABBA", "BABAAB"},
        /* 9*/ {9, "ABBABA", "BAABAB"},
    }};
    const auto letters = [](const std::array<int, 6>& sets) {
        std::string text;
        for (int set : sets)
            text += set == kSetA ? 'A' : set == kSetB ? 'B' : '?';
        return text;
    };
    for (std::size_t row = 0; row < cases.size(); ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        EXPECT_EQ(letters(ean13_number_sets(cases[row].digit)), cases[row].ean13);
        EXPECT_EQ(letters(upce_number_sets(cases[row].digit)), cases[row].upce);
    }
}

} // namespace
} // namespace symbols
