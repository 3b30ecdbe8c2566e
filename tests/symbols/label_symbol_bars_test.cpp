#include "common/recording_target.h"
#include "symbols/label_symbol_renderer.h"
#include "symbols/label_tables.h"
#include "symbols/module_encoder.h"
#include "symbols/symbol_type.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace symbols {
namespace {

// A bar along the symbol's direction: first and last module (1-based) and, once drawn, the
// span it covers on the target.
struct Bar {
    int first_module = 0;
    int last_module = 0;
    double start = 0; // ideal edges from the quiet zone on, X per module
    double end = 0;
};

struct Span {
    int low, high;
};

std::vector<Bar> runs_of_dark_modules(const std::string& modules) {
    std::vector<Bar> bars;
    for (std::size_t m = 0; m < modules.size(); ++m) {
        if (modules[m] != '1')
            continue;
        if (m == 0 || modules[m - 1] != '1')
            bars.push_back({static_cast<int>(m) + 1, 0});
        bars.back().last_module = static_cast<int>(m) + 1;
    }
    return bars;
}

struct Drawing {
    std::vector<Span> spans; // each fill's extent along the symbol, in drawing order
    int quiet_zone = 0;
};

struct Case {
    SymbolTarget which;
    int type;
    std::string code;
    int angle;
    int index;
    ElementRect rect;
};

Drawing draw(const Case& c) {
    common::RecordingTarget target;
    const BarcodeElementParams params{
        .type = c.type, .code = c.code, .angle = c.angle, .show_text = 0, .font = {}};
    if (c.which == SymbolTarget::kCanvas) {
        set_barcode_element_params_canvas(params, c.index);
        draw_barcode_element_canvas(target, 0, c.rect);
    } else {
        set_barcode_element_params_printer(params);
        draw_barcode_element_printer(target, c.index, 0, c.rect);
    }
    Drawing drawing;
    drawing.quiet_zone =
        (c.which == SymbolTarget::kCanvas ? g_canvas_symbol : g_printer_symbol).quiet_zone;
    const bool along_x = c.angle != 90 && c.angle != 270;
    for (const common::DrawCall& fill : target.calls_of(common::DrawKind::kFillRect)) {
        const int a = along_x ? fill.x1 : fill.y1;
        const int b = along_x ? fill.x2 : fill.y2;
        drawing.spans.push_back({std::min(a, b), std::max(a, b)});
    }
    return drawing;
}

std::string describe(const Case& c) {
    return std::string(c.which == SymbolTarget::kCanvas ? "canvas " : "printer ") + c.code +
           " angle " + std::to_string(c.angle) + " index " + std::to_string(c.index) + " left " +
           std::to_string(c.rect.left);
}

// Edges are truncated, and the start edge runs on in single precision.
constexpr double kTolerance = 1.05;

// Every bar is one fill that covers its modules from the first one's start to the last one's
// end within the truncation, keeps its width, and no two bars touch.
void expect_whole_bars(const Case& c) {
    SCOPED_TRACE(describe(c));
    const Drawing drawing = draw(c);
    const std::vector<Bar> bars = runs_of_dark_modules(encode_symbol_modules(c.type, c.code));
    ASSERT_EQ(drawing.spans.size(), bars.size());
    const double x = kLabelMagnification[c.index - 1].module_width;
    const bool forwards = c.angle == 0 || c.angle == 90;
    const double origin = c.angle == 0     ? c.rect.left
                          : c.angle == 90  ? c.rect.top
                          : c.angle == 180 ? c.rect.right
                                           : c.rect.bottom;
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const Bar& bar = bars[i];
        SCOPED_TRACE("bar of modules " + std::to_string(bar.first_module) + "-" +
                     std::to_string(bar.last_module));
        const double from = drawing.quiet_zone + (bar.first_module - 1) * x;
        const double to = drawing.quiet_zone + bar.last_module * x;
        const Span& span = drawing.spans[i];
        EXPECT_LE(std::abs(span.low - (forwards ? origin + from : origin - to)), kTolerance);
        EXPECT_LE(std::abs(span.high - (forwards ? origin + to : origin - from)), kTolerance);
        EXPECT_LE(std::abs((span.high - span.low) - (to - from)), kTolerance) << "width";
        if (i > 0) {
            const Span& before = drawing.spans[i - 1];
            EXPECT_TRUE(forwards ? span.low > before.high : span.high < before.low)
                << "touches the bar before it";
        }
    }
}

// At 300 dpi a light line of 0.01 mm inside a bar is a white pixel column that readers trip
// over; module by module the rounded start of one module and the truncated end of the one
// before it leave such lines.
TEST(LabelSymbolBars, EachBarIsOneFillOfItsFullWidthInEveryTypeRotationAndIndex) {
    struct Symbol {
        int type;
        const char* code;
    };
    const Symbol symbols[] = {
        /* 0*/ {kEan13, "6901234567892"},
        /* 1*/ {kEan8, "04280569"},
        /* 2*/ {kEan8, "12345670"},
        /* 3*/ {kUpcA, "036000291452"},
        /* 4*/ {kUpcE, "1234565"},
    };
    // Large enough for the widest symbol, so that no edge crosses zero.
    const ElementRect rects[] = {{0, 0, 8000, 8000}, {517.3, 211.7, 8517.3, 8211.7}};
    for (SymbolTarget which : {SymbolTarget::kCanvas, SymbolTarget::kPrinter})
        for (const Symbol& symbol : symbols)
            for (int angle : {0, 90, 180, 270})
                for (int index = 1; index <= kMagnificationCount; ++index)
                    for (const ElementRect& rect : rects)
                        expect_whole_bars({which, symbol.type, symbol.code, angle, index, rect});
}

} // namespace
} // namespace symbols
