/*
 * Checks where the label renderer puts bars and digits, on a recording target that stands in for
 * both the label preview canvas and the printer. Each test fills an Element with its defaults
 * (EAN-13 6901234567892 at index 4, digits and marks on), turns it into BarcodeElementParams and
 * passes it to draw_on. draw_on always makes the set-params call first and the draw call second.
 * The recorded fill and text calls are then compared with exact coordinates. Some tests also read
 * g_canvas_symbol or g_printer_symbol, which only hold the values checked once a geometry or draw
 * call has run.
 */
#include "common/recording_target.h"
#include "platform/internal_failure.h"
#include "support/internal_failure_capture.h"
#include "symbols/label_symbol_renderer.h"
#include "symbols/symbol_type.h"

#include <gtest/gtest.h>

#include <array>

namespace symbols {
namespace {

using common::DrawCall;
using common::DrawKind;
using common::RecordingTarget;

// The bars and digits use a colour other than the black brush that draw_on presets, so the checks
// can tell that the colour came from the params and not from the target.
constexpr common::Colour kBarColour = 0x0000C0;
// The digits must use the face passed in the params. The face the target is left with afterwards
// is checked on its own at the end of the file.
const char* const kFace = "OCR-B 10 BT";

// With X = 33 at index 4, the default width 3729 is 363 + 95 × 33 + 231, which is the two quiet
// zones plus the 95 modules. The height 2593 less the 308 of G − H gives the table bar height
// 2285.
struct Element {
    int type = symbols::kEan13;
    std::string code = "6901234567892";
    int angle = 0;
    int magnification = 4;
    int show_text = 1;
    int quiet_zone_marks = 1;
    common::Colour background = common::kNoColour;
    ElementRect rect{0, 0, 3729, 2593};
};

// The font size 30 never reaches the digits: DigitSizeComesFromTheTableNotTheElementFont shows
// that the size comes from the magnification table.
BarcodeElementParams params_of(const Element& e) {
    return {.type = e.type,
            .code = e.code,
            .angle = e.angle,
            .colour = kBarColour,
            .background = e.background,
            .show_text = e.show_text,
            .font = {.face = kFace, .size = 30}};
}

// The target as the label page preview and the print job prepare it.
struct Drawn {
    // Filters the recorded calls by kind, so fills()[0] is the first fill drawn and texts()[0] is
    // the first text drawn.
    RecordingTarget target;
    std::vector<DrawCall> fills() const { return target.calls_of(DrawKind::kFillRect); }
    std::vector<DrawCall> texts() const { return target.calls_of(DrawKind::kText); }
    std::vector<DrawCall> texts_of(const std::string& text) const { return target.texts_of(text); }
};

// Presets a black brush and a small Sans font, so a test can see what the renderer changes and
// what it leaves alone. The canvas takes the magnification when its params are set, while the
// printer takes it in the draw call.
Drawn draw_on(SymbolTarget which, const Element& e) {
    Drawn drawn;
    drawn.target.state().brush_colour = common::kBlack;
    drawn.target.state().font = {.face = "Sans", .size = 5};
    if (which == SymbolTarget::kCanvas) {
        set_barcode_element_params_canvas(params_of(e), e.magnification);
        draw_barcode_element_canvas(drawn.target, e.quiet_zone_marks, e.rect);
    } else {
        set_barcode_element_params_printer(params_of(e));
        draw_barcode_element_printer(drawn.target, e.magnification, e.quiet_zone_marks, e.rect);
    }
    return drawn;
}

Drawn draw_canvas(const Element& e) {
    return draw_on(SymbolTarget::kCanvas, e);
}

struct Box {
    int x1, y1, x2, y2;
};
// Compares all four corners as one array, so a failure prints the whole box at once.
void expect_box(const DrawCall& call, Box box, const std::string& where) {
    EXPECT_EQ((std::array{call.x1, call.y1, call.x2, call.y2}),
              (std::array{box.x1, box.y1, box.x2, box.y2}))
        << where;
}
void expect_text(const DrawCall& call, const std::string& text, int x, int y,
                 const std::string& where) {
    EXPECT_EQ(call.text, text) << where;
    EXPECT_EQ(call.x1, x) << where << " text " << text;
    EXPECT_EQ(call.y1, y) << where << " text " << text;
}

// Bars start after the 363 quiet zone, one module of 33 each. Guard bars reach 2450, which is 165
// (five modules) beyond the data bars at 2285. There are 14 texts: 13 digits and the ">" mark at
// 3498 = 363 + 95 × 33, the end of the bars. Digits are 231 (seven modules) apart. The printer's
// main digits sit at 2252 = 2285 − 33.
TEST(LabelSymbolRenderer, Ean13AtIndex4OnCanvasAndPrinter) {
    struct Case {
        SymbolTarget which;
        int digit_y;
        const char* note;
    };
    const std::array<Case, 2> cases{{
        /* 0*/ {SymbolTarget::kCanvas, 2285, "canvas: digits at top + H"},
        /* 1*/ {SymbolTarget::kPrinter, 2252, "printer: one module higher"},
    }};
    for (const Case& c : cases) {
        const Drawn drawn = draw_on(c.which, Element{});
        const auto fills = drawn.fills();
        ASSERT_EQ(fills.size(), 30u) << c.note; // the 30 bars of an EAN-13 symbol
        expect_box(fills[0], {363, 0, 396, 2450}, c.note);
        expect_box(fills[1], {429, 0, 462, 2450}, c.note); // module 3; module 4 is light
        expect_box(fills[2], {561, 0, 594, 2285}, c.note); // module 7 alone
        expect_box(fills[3], {627, 0, 693, 2285}, c.note); // modules 9 and 10, one bar
        EXPECT_EQ(fills[2].y2, 2285) << c.note;
        const auto texts = drawn.texts();
        ASSERT_EQ(texts.size(), 14u) << c.note;
        expect_text(texts[0], "6", 0, c.digit_y, c.note);
        expect_text(texts[1], "9", 462, c.digit_y, c.note);
        expect_text(texts[7], "5", 1980, c.digit_y, c.note);
        expect_text(texts[12], "2", 1980 + 5 * 231, c.digit_y, c.note);
        expect_text(texts[13], ">", 3498, 2252, c.note);
        for (const DrawCall& text : texts) {
            EXPECT_EQ(text.state.font.size, 11) << c.note;
            EXPECT_EQ(text.state.font.face, kFace) << c.note;
            EXPECT_EQ(text.state.text_colour, kBarColour) << c.note;
        }
        for (const DrawCall& fill : fills)
            EXPECT_EQ(fill.state.brush_colour, kBarColour) << c.note;
    }
}

// Leading digit, digit 2, first bar and ">" in the four rotations; the rectangle is turned at
// 90 and 270 degrees.
TEST(LabelSymbolRenderer, Ean13InTheFourRotations) {
    // At 90 and 270 degrees the rectangle is 2593 wide and 3729 tall. The bars then run from the
    // edge across them inward; row 1's first bar spans x from 2593 down to 143 = 2593 − 2450, with
    // x1 > x2 left unordered.
    struct Case {
        int angle;
        ElementRect rect;
        int digit_escapement;
        Box leading_and_digit2; // (x, y) of each
        Box first_bar;
        int mark_x, mark_y, mark_escapement;
    };
    // clang-format off
    const std::array<Case, 4> cases{{
        /* 0*/ {0, {0, 0, 3729, 2593}, 0, {0, 2285, 462, 2285}, {363, 0, 396, 2450}, 3498, 2252, 0},
        /* 1*/ {90, {0, 0, 2593, 3729}, 2700, {330, 0, 330, 462}, {2593, 363, 143, 396}, 363, 3498, -900},
        /* 2*/ {180, {0, 0, 3729, 2593}, 1800, {3762, 330, 3267, 330}, {3366, 2593, 3333, 143}, 231, 330, 1800},
        /* 3*/ {270, {0, 0, 2593, 3729}, 900, {2252, 3729, 2252, 3267}, {0, 3366, 2450, 3333}, 2252, 231, 900},
    }};
    // clang-format on
    for (std::size_t row = 0; row < cases.size(); ++row) {
        const Case& c = cases[row];
        const std::string where = "row " + std::to_string(row);
        const Drawn drawn = draw_canvas({.angle = c.angle, .rect = c.rect});
        const auto texts = drawn.texts();
        ASSERT_EQ(texts.size(), 14u) << where;
        expect_text(texts[0], "6", c.leading_and_digit2.x1, c.leading_and_digit2.y1, where);
        expect_text(texts[1], "9", c.leading_and_digit2.x2, c.leading_and_digit2.y2, where);
        EXPECT_EQ(texts[0].state.font.escapement, c.digit_escapement) << where;
        expect_box(drawn.fills().at(0), c.first_bar, where);
        expect_text(texts[13], ">", c.mark_x, c.mark_y, where);
        EXPECT_EQ(texts[13].state.font.escapement, c.mark_escapement) << where;
        // Whatever escapement the digits and the mark used, the target's font escapement is 0
        // again once drawing ends.
        EXPECT_EQ(drawn.target.state().font.escapement, 0) << where;
    }
}

// The one difference of the printer: the main digits at 0 degrees, one module higher.
TEST(LabelSymbolRenderer, PrinterDrawsAsTheCanvasButTheMainDigitsAtZeroDegrees) {
    // Each type takes a prefix of the same digits, as long as its full_length, so that every type
    // draws. Calls are compared one by one, so both targets must make the same calls in the same
    // order.
    for (int type = symbols::kEan13; type <= symbols::kUpcE; ++type) {
        const std::string code =
            std::string("6901234567892").substr(0, symbols::kSymbolTypes[type].full_length);
        for (int angle : {0, 90, 180, 270}) {
            const Element e{.type = type, .code = code, .angle = angle};
            const auto canvas = draw_on(SymbolTarget::kCanvas, e).target.calls;
            const auto printer = draw_on(SymbolTarget::kPrinter, e).target.calls;
            ASSERT_EQ(canvas.size(), printer.size());
            for (std::size_t i = 0; i < canvas.size(); ++i) {
                const DrawCall& a = canvas[i];
                const DrawCall& b = printer[i];
                // Text below size 11 (the small UPC number-system and check digits) and the
                // quiet-zone marks are not lifted. The 33 lift, one module at index 4, applies
                // only to the main digits at 0 degrees.
                const bool small = a.state.font.size < 11 || a.text == ">" || a.text == "<";
                const int lift = angle == 0 && a.kind == DrawKind::kText && !small ? 33 : 0;
                EXPECT_EQ(a.text, b.text);
                EXPECT_EQ((std::array{a.x1, a.y1 - lift, a.x2, a.y2}),
                          (std::array{b.x1, b.y1, b.x2, b.y2}))
                    << "type " << type << " angle " << angle << " call " << i;
            }
        }
    }
}

// The bar height is the rectangle's extent across the bars less G − H: 2593 − 308 = 2285, and 3000
// − 308 = 2692. At index 1, G − H is 246, so 200 − 246 = −46. A zero rectangle falls back to the
// table H. The value is read from g_canvas_symbol after each draw.
TEST(LabelSymbolRenderer, BarHeightFromTheRectangleAcrossTheBars) {
    struct Case {
        int angle;
        int magnification;
        ElementRect rect;
        int bar_height;
        const char* note;
    };
    const std::array<Case, 7> cases{{
        /* 0*/ {0, 4, {0, 0, 3729, 2593}, 2285, "2593 - (G - H) 308"},
        /* 1*/ {90, 4, {0, 0, 2593, 3729}, 2285, "the width runs across the bars"},
        /* 2*/ {0, 4, {0, 0, 0, 0}, 2285, "second corner unset: the table H"},
        /* 3*/ {0, 4, {0, 0, 3729, 3000}, 2692, "taller rectangle, longer bars"},
        /* 4*/ {180, 4, {0, 100, 3729, 2693}, 2285, "extent, not the bottom"},
        /* 5*/ {270, 4, {100, 0, 2693, 3729}, 2285, "extent, not the right edge"},
        /* 6*/ {0, 1, {0, 0, 3729, 200}, -46, "lower than G - H: nothing stops it"},
    }};
    for (std::size_t row = 0; row < cases.size(); ++row) {
        const Case& c = cases[row];
        draw_canvas({.angle = c.angle, .magnification = c.magnification, .rect = c.rect});
        EXPECT_EQ(g_canvas_symbol.bar_height, c.bar_height) << "row " << row << ": " << c.note;
    }
}

// X at index 1 is about 26.4. The quiet zone truncates 26.4 × 11 = 290.4 to 290, and the first bar
// is 26 wide. The long modules reach 1959, which is 131 past the 1828 data bars.
TEST(LabelSymbolRenderer, LongModulesAtIndex1Are1959High) {
    const Drawn drawn = draw_canvas({.magnification = 1, .rect = {0, 0, 3100, 2074}});
    ASSERT_EQ(g_canvas_symbol.bar_height, 1828);
    expect_box(drawn.fills().at(0), {290, 0, 316, 1959}, "single-precision X = 26.4");
}

// The quiet zone truncates the single-precision X times 11, 7 or 9.
TEST(LabelSymbolRenderer, GeometryTablePerMagnification) {
    struct Case {
        int index, bar_height, font_size, q_ean13, q_ean8, q_upc;
    };
    const std::array<Case, 14> cases{{
        /* 0*/ {1, 1828, 9, 290, 184, 237},
        /* 1*/ {2, 1942, 9, 309, 196, 252},
        /* 2*/ {3, 2057, 10, 326, 207, 267},
        /* 3*/ {4, 2285, 11, 363, 231, 297},
        /* 4*/ {5, 2514, 12, 399, 254, 326},
        /* 5*/ {6, 2742, 13, 435, 277, 356},
        /* 6*/ {7, 2971, 14, 471, 300, 386},
        /* 7*/ {8, 3199, 15, 508, 323, 415},
        /* 8*/ {9, 3428, 16, 544, 346, 445},
        /* 9*/ {10, 3656, 17, 580, 369, 475},
        /*10*/ {11, 3885, 18, 617, 392, 504},
        /*11*/ {12, 4113, 19, 653, 415, 534},
        /*12*/ {13, 4342, 20, 689, 438, 564},
        /*13*/ {14, 4570, 21, 726, 462, 594},
    }};
    for (const Case& c : cases) {
        const std::array<int, 4> quiet_zones{c.q_ean13, c.q_ean8, c.q_upc, c.q_upc};
        for (int type = symbols::kEan13; type <= symbols::kUpcE; ++type) {
            compute_symbol_geometry_printer(type, c.index + 0.75, 0, {});
            EXPECT_EQ(g_printer_symbol.quiet_zone, quiet_zones[type])
                << "index " << c.index << " type " << type;
            EXPECT_EQ(g_printer_symbol.bar_height, c.bar_height) << "index " << c.index;
            EXPECT_EQ(g_printer_symbol.font_size, c.font_size) << "index " << c.index;
        }
    }
}

// Indices 0 and 15 lie just outside the 14 rows. Both targets must throw InternalFailure, the
// printer also for the fractional 0.5 and 15.5.
TEST(LabelSymbolRenderer, MagnificationOutsideTheTableIsAnInternalFailure) {
    test_support::InternalFailureCapture failures;
    for (int index : {0, 15}) {
        EXPECT_THROW(draw_canvas({.magnification = index}), platform::InternalFailure) << index;
        RecordingTarget target;
        set_barcode_element_params_printer(params_of(Element{}));
        EXPECT_THROW(draw_barcode_element_printer(target, index + 0.5, 1, {}),
                     platform::InternalFailure)
            << index;
    }
}

// The element asks for size 30, but the digits come out at 9 at index 1 and at 21 at index 14.
TEST(LabelSymbolRenderer, DigitSizeComesFromTheTableNotTheElementFont) {
    for (auto [index, size] : {std::pair{1, 9}, std::pair{14, 21}}) {
        const Drawn drawn = draw_canvas({.magnification = index, .rect = {}});
        EXPECT_EQ(drawn.texts().at(0).state.font.size, size) << "index " << index;
    }
}

// The dark modules that the long bars cover, X = 33.
std::vector<int> long_dark_modules(const Drawn& drawn, int quiet_zone, int long_height) {
    std::vector<int> modules;
    for (const DrawCall& fill : drawn.fills())
        if (fill.y2 == long_height)
            for (int m = (fill.x1 - quiet_zone) / 33 + 1; m <= (fill.x2 - quiet_zone) / 33; ++m)
                modules.push_back(m);
    return modules;
}

// UPC-A draws the first and last digits' dark modules long, as well as the guards. There are 12
// texts and no mark among them. The number-system digit sits one module left of the rectangle, and
// the check digit sits 198 (six modules) inside its right edge, 16 below the main digits at size
// 8. The target keeps size 8 afterwards.
TEST(LabelSymbolRenderer, UpcALongFirstAndLastDigitsWrittenSmall) {
    const Drawn drawn = draw_canvas({.type = symbols::kUpcA, .code = "036000291452"});
    // Dark modules among 1-10, 46-50 and 86-95 of 036000291452.
    EXPECT_EQ(long_dark_modules(drawn, 297, 2450),
              (std::vector<int>{1, 3, 7, 8, 10, 47, 49, 86, 87, 89, 90, 93, 95}));
    const auto texts = drawn.texts();
    ASSERT_EQ(texts.size(), 12u);
    expect_text(texts[0], "3", 297 + 330, 2285, "character 2");
    expect_text(texts[5], "2", 297 + 1617, 2285, "character 7");
    expect_text(texts[10], "0", -33, 2301, "number system, small");
    expect_text(texts[11], "2", 3729 - 198, 2301, "check digit, small");
    EXPECT_EQ(texts[9].state.font.size, 11);
    EXPECT_EQ(texts[10].state.font.size, 8);
    EXPECT_EQ(texts[11].state.font.size, 8);
    EXPECT_EQ(drawn.target.state().font.size, 8);
}

// The code holds the six digits and the check digit 5, yet a "0" is drawn as the number system.
// Long modules are the start guard (1, 3) and the six-module end guard (47, 49, 51). Main digits
// start 99 (three guard modules) past the quiet zone.
TEST(LabelSymbolRenderer, UpcEWritesNumberSystem0AndHasALongEndGuard) {
    const Drawn drawn =
        draw_canvas({.type = symbols::kUpcE, .code = "1234565", .rect = {0, 0, 2277, 2593}});
    EXPECT_EQ(long_dark_modules(drawn, 297, 2450), (std::vector<int>{1, 3, 47, 49, 51}));
    const auto texts = drawn.texts();
    ASSERT_EQ(texts.size(), 8u);
    for (int k = 0; k < 6; ++k)
        expect_text(texts[k], std::to_string(k + 1), 297 + 99 + 231 * k, 2285, "main digit");
    expect_text(texts[6], "0", -33, 2301, "number system");
    expect_text(texts[7], "5", 2277 - 198, 2301, "check digit");
    EXPECT_EQ(texts[6].state.font.size, 8);
}

// The marks are drawn at size 10, below the digits' 11. ">" sits after all 67 modules. The fifth
// digit starts at module 36, after the 3-module guard, four 7-module digits and the 5-module
// centre guard, so its offset is 35 × 33.
TEST(LabelSymbolRenderer, Ean8MarksOnAndOff) {
    const Element on{.type = symbols::kEan8, .code = "12345670", .rect = {0, 0, 2673, 2593}};
    const Drawn with_marks = draw_canvas(on);
    ASSERT_EQ(with_marks.texts_of("<").size(), 1u);
    ASSERT_EQ(with_marks.texts_of(">").size(), 1u);
    expect_text(with_marks.texts_of("<")[0], "<", -33, 2252, "one module left of the rectangle");
    expect_text(with_marks.texts_of(">")[0], ">", 231 + 67 * 33, 2252, "after the bars");
    EXPECT_EQ(with_marks.texts_of("<")[0].state.font.size, 10);
    EXPECT_EQ(with_marks.texts_of(">")[0].state.font.size, 10);
    EXPECT_EQ(with_marks.texts().at(4).text, "5");
    EXPECT_EQ(with_marks.texts().at(4).x1, 231 + 35 * 33);

    Element off = on;
    off.quiet_zone_marks = 0;
    const Drawn without_marks = draw_canvas(off);
    EXPECT_TRUE(without_marks.texts_of("<").empty());
    EXPECT_TRUE(without_marks.texts_of(">").empty());
    EXPECT_EQ(without_marks.texts().size(), 8u);
    // With marks off, the last text drawn is a digit, so the target keeps the digits' size 11. The
    // bars are the same either way.
    EXPECT_EQ(without_marks.target.state().font.size, 11);
    EXPECT_EQ(without_marks.fills().size(), with_marks.fills().size());
}

// show_text 0 removes the digits but not the ">" mark.
TEST(LabelSymbolRenderer, Ean13MarkWithoutDigits) {
    const Drawn drawn = draw_canvas({.show_text = 0});
    ASSERT_EQ(drawn.texts().size(), 1u);
    expect_text(drawn.texts()[0], ">", 3498, 2252, "mark only");
}

// Without a background, the first call is text. With one, a fill of the whole rectangle with its
// edges truncated to whole units comes first in the background colour, and the bars follow in the
// bar colour.
TEST(LabelSymbolRenderer, BackgroundNoneOrFilledFirst) {
    const Drawn none = draw_canvas({});
    EXPECT_EQ(none.fills().size(), 30u);
    EXPECT_EQ(none.target.calls.front().kind, DrawKind::kText);

    const Drawn filled =
        draw_canvas({.background = 0x00FFEE, .rect = {10.7, 20.2, 3739.9, 2613.5}});
    const auto fills = filled.fills();
    ASSERT_EQ(fills.size(), 31u);
    EXPECT_EQ(filled.target.calls.front().kind, DrawKind::kFillRect);
    expect_box(fills[0], {10, 20, 3739, 2613}, "whole rectangle, truncated");
    EXPECT_EQ(fills[0].state.brush_colour, 0x00FFEEu);
    EXPECT_EQ(fills[1].state.brush_colour, kBarColour);
}

// Type 4 is no symbol type. Only the background is filled, even at magnification 99, with no
// InternalFailure. Brush and font size are then left as the test expects.
TEST(LabelSymbolRenderer, OtherTypeFillsOnlyTheBackground) {
    const Drawn drawn = draw_canvas(
        {.type = 4, .magnification = 99, .background = 0x123456, .rect = {5, 6, 700, 800}});
    ASSERT_EQ(drawn.target.calls.size(), 1u);
    expect_box(drawn.target.calls[0], {5, 6, 700, 800}, "background only");
    EXPECT_EQ(drawn.target.state().brush_colour, common::kWhite);
    EXPECT_EQ(drawn.target.state().font.size, 5);
}

// For every type, including 4, and on both targets, the text colour, the face and the escapement
// end as these fixed values, not the Sans face draw_on set beforehand.
TEST(LabelSymbolRenderer, TextColourAndFaceRestoredOnBothTargets) {
    for (SymbolTarget which : {SymbolTarget::kCanvas, SymbolTarget::kPrinter})
        for (int type : {0, 1, 2, 3, 4}) {
            const Drawn drawn = draw_on(which, {.type = type});
            const common::DrawState& after = drawn.target.state();
            EXPECT_EQ(after.text_colour, common::kBlack) << "type " << type;
            EXPECT_EQ(after.font.face, "宋体") << "type " << type;
            EXPECT_EQ(after.font.escapement, 0) << "type " << type;
        }
}

// A five-digit code still gives 95 modules and 14 texts; the digit texts past the given digits are
// empty.
TEST(LabelSymbolRenderer, ShortCodeDrawsPaddedBarsAndTheDigitsThere) {
    const Drawn drawn = draw_canvas({.code = "69012"});
    const auto texts = drawn.texts();
    ASSERT_EQ(texts.size(), 14u);
    EXPECT_EQ(texts[4].text, "2");
    EXPECT_EQ(texts[5].text, "");
    EXPECT_EQ(g_canvas_symbol.modules.size(), 95u);
}

} // namespace
} // namespace symbols
