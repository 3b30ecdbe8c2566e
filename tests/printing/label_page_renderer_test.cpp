/*
 * Tests LabelPageRenderer, which draws one page of a label sheet onto a recording target, either
 * as a preview or for a printer, in hundredths of a millimetre. Each test builds a LabelRun, lays
 * its page out with compute_page_layout, draws a page, and reads back the recorded calls. The
 * checks cover where texts land per column and under mirroring, and how the preview truncates a
 * fractional origin. They also cover which code each label shows across pages and start positions,
 * where clipping applies, and which outline or cut marks are drawn.
 */
#include "common/recording_target.h"
#include "printing/label_page_renderer.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

namespace printing {
namespace {

using common::DrawCall;
using common::DrawKind;
using common::RecordingTarget;

constexpr PreviewPixel kPixel{26.0, 26.0}; // one preview pixel is 26 u, half of it 13 u
const std::string kOwnCode = "6901234567892";

// A4 portrait, three columns of 50 x 30 mm labels, 2 mm gaps, margins 4 and 5 mm; an EAN-13
// element with its digits and a text below it.
struct LabelRun {
    PrintLayout layout;
    // 50 x 30 mm labels span 5000 x 3000 u. With a 5 mm left margin and 2 mm gaps the columns
    // start at 500, 5700 and 10900, and the rows start at 400 and then every 3200 u.
    LabelFormat format{.width_mm = 50, .height_mm = 30};
    PageSetup setup;
    std::vector<LabelElement> elements;
    std::vector<std::string> codes;

    explicit LabelRun(std::int64_t count = 100) {
        // The paper is given in tenths of a millimetre, while margins and gaps are in millimetres.
        layout.g_paper_width = 2100;
        layout.g_paper_height = 2970;
        layout.g_gap_horizontal = 2;
        layout.g_gap_vertical = 2;
        layout.g_margin_top = 4;
        layout.g_margin_left = 5;
        layout.g_label_count = count;
        LabelElement barcode;
        barcode.body.kind = kBarcodeElement;
        barcode.body.points = {ElementPoint{100, 100}, ElementPoint{3829, 2693}};
        barcode.body.barcode.code = kOwnCode;
        barcode.body.barcode.show_text = 1;
        barcode.body.barcode.background = common::kNoColour;
        barcode.body.barcode.options.magnification = 4;
        LabelElement text;
        text.body.kind = kTextElement;
        // The .6 fractions are dropped when drawn, so the text lands 200 and 2700 u into its
        // label, as the first test's 700 and 3100 show.
        text.body.points[0] = {200.6f, 2700.6f};
        text.body.text.content = "¥ 12.50";
        text.body.text.background = common::kNoColour;
        elements = {barcode, text};
    }
    void lay_out() { ASSERT_GE(compute_page_layout(layout, format, setup), 1); }
    LabelSheet sheet() const { return {layout, format, elements, codes}; }
};

// Lays the run out anew before each drawing, so layout changes made to a copied run take effect.
RecordingTarget draw(LabelRun& run, PageTarget which, int page = 1) {
    run.lay_out();
    RecordingTarget target;
    LabelPageRenderer(which, kPixel).draw_page(target, run.sheet(), page);
    return target;
}

std::vector<int> xs_of(const std::vector<DrawCall>& calls) {
    std::vector<int> xs;
    for (const DrawCall& c : calls)
        xs.push_back(c.x1);
    return xs;
}

// The code a label shows: its single digits in the order written, inside its box.
std::string digits_in(const RecordingTarget& target, int left, int top) {
    std::string digits;
    // Only single-digit texts inside the 5000 x 3000 u box from the given corner count, which
    // keeps one label's barcode digits apart from its neighbours' digits and from the price text.
    for (const DrawCall& c : target.calls_of(DrawKind::kText))
        if (c.text.size() == 1 && std::isdigit(static_cast<unsigned char>(c.text[0])) &&
            c.x1 >= left && c.x1 < left + 5000 && c.y1 >= top && c.y1 < top + 3000)
            digits += c.text;
    return digits;
}

TEST(LabelPageRenderer, TextsSitAtTheOriginsOfTheFirstRow) {
    struct Case {
        PageTarget which;
        int mirror;
        std::vector<int> text_x;
    };
    // Without mirroring, the first row's texts sit at 500+200, 5700+200 and 10900+200. Mirrored,
    // label 1 moves to the right-hand column and its text to 5000-200 from the label's left edge:
    // 10900+4800 gives 15700, followed by 10500 and 5300.
    const std::array<Case, 4> cases{{
        /* 0*/ {PageTarget::kPreview, 0, {700, 5900, 11100}},
        /* 1*/ {PageTarget::kPrinter, 0, {700, 5900, 11100}},
        /* 2*/ {PageTarget::kPreview, 1, {15700, 10500, 5300}},
        /* 3*/ {PageTarget::kPrinter, 1, {15700, 10500, 5300}},
    }};
    for (std::size_t row = 0; row < cases.size(); ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        LabelRun run;
        run.layout.g_mirror = cases[row].mirror;
        const RecordingTarget target = draw(run, cases[row].which);
        std::vector<DrawCall> texts = target.texts_of("¥ 12.50");
        // Twenty-seven texts mean nine rows of three labels on the page; only the first row's
        // three are compared.
        ASSERT_EQ(texts.size(), 27u);
        texts.resize(3);
        EXPECT_EQ(xs_of(texts), cases[row].text_x);
        EXPECT_EQ(texts[0].y1, 400 + 2700);
    }
}

// With a gap of 2.336 mm the second column starts at 5733.6 u: the preview draws its label
// picture at 5733, the printer adds the exact origin to each point.
TEST(LabelPageRenderer, PreviewTruncatesTheOriginPrinterAddsItExactly) {
    LabelRun preview_run;
    preview_run.layout.g_gap_horizontal = 2.336f;
    LabelRun printer_run = preview_run;
    const DrawCall preview = draw(preview_run, PageTarget::kPreview).texts_of("¥ 12.50")[1];
    const DrawCall printer = draw(printer_run, PageTarget::kPrinter).texts_of("¥ 12.50")[1];
    // The printer adds 5733.6 and 200.6, and 5934.2 becomes 5934; the preview adds 200 to the
    // truncated 5733.
    EXPECT_EQ(preview.x1, 5733 + 200);
    EXPECT_EQ(printer.x1, 5934);
}

TEST(LabelPageRenderer, EveryLabelOfThePageItsOwnNumbersCode) {
    struct Case {
        std::int64_t count;
        std::vector<std::string> queued;
        std::vector<std::string> shown; // labels 1, 2, ... in the first row, then the second
    };
    // With two codes queued, each label shows its own. With one code queued for five labels,
    // labels 2 to 5 fall back to the barcode element's own code.
    const std::array<Case, 2> cases{{
        /* 0*/ {2, {"6900000000017", "6900000000024"}, {"6900000000017", "6900000000024"}},
        /* 1*/ {5, {"6900000000017"}, {"6900000000017", kOwnCode, kOwnCode, kOwnCode, kOwnCode}},
    }};
    // Top-left corners of the first six labels, three per row. The entry after the last expected
    // label must show no digits.
    const std::array<std::array<int, 2>, 6> corners{
        {{500, 400}, {5700, 400}, {10900, 400}, {500, 3600}, {5700, 3600}, {10900, 3600}}};
    for (const PageTarget which : {PageTarget::kPreview, PageTarget::kPrinter}) {
        for (std::size_t row = 0; row < cases.size(); ++row) {
            SCOPED_TRACE("row " + std::to_string(row));
            LabelRun run(cases[row].count);
            run.codes = cases[row].queued;
            const RecordingTarget target = draw(run, which);
            std::vector<std::string> shown;
            for (std::size_t n = 0; n < cases[row].shown.size(); ++n)
                shown.push_back(digits_in(target, corners[n][0], corners[n][1]));
            EXPECT_EQ(shown, cases[row].shown);
            EXPECT_EQ(digits_in(target, corners[cases[row].shown.size()][0],
                                corners[cases[row].shown.size()][1]),
                      "");
        }
    }
}

// Label numbers over the whole run: page 2 begins with label 28, page 4 of start 30 with 80.
TEST(LabelPageRenderer, LaterPagesNumberTheirLabelsOverTheRun) {
    LabelRun run;
    for (int n = 1; n <= 100; ++n) {
        char code[14];
        // Label 1 gets "6900000000010": thirteen digits plus the terminator fill the 14-byte
        // buffer.
        std::snprintf(code, sizeof code, "6900000%05d0", n);
        run.codes.push_back(code);
    }
    const RecordingTarget page2 = draw(run, PageTarget::kPrinter, 2);
    // With 27 labels a page, label 28 comes first on page 2 and label 54 sits in the bottom right
    // corner, whose row starts at 400 + 8 x 3200 = 26000.
    EXPECT_EQ(digits_in(page2, 500, 400), run.codes[27]);
    EXPECT_EQ(digits_in(page2, 10900, 26000), run.codes[53]);
    const RecordingTarget page4 = draw(run, PageTarget::kPrinter, 4);
    // Page 4 holds labels 82 to 100, nineteen in all.
    EXPECT_EQ(page4.texts_of("¥ 12.50").size(), 19u);
    EXPECT_EQ(digits_in(page4, 500, 400), run.codes[81]);
    // With start position 30, the first page leaves its first two slots empty and puts label 1 in
    // the third.
    run.layout.g_start_position = 30;
    const RecordingTarget start30 = draw(run, PageTarget::kPreview, 1);
    EXPECT_EQ(digits_in(start30, 500, 400), "");
    EXPECT_EQ(digits_in(start30, 5700, 400), "");
    EXPECT_EQ(digits_in(start30, 10900, 400), run.codes[0]);
}

TEST(LabelPageRenderer, ClipToTheLabelOnThePreviewOnly) {
    struct Case {
        std::int32_t shape;
        common::ClipShape clip;
        int corner;
    };
    const std::array<Case, 3> cases{{
        /* 0*/ {kRectangle, common::ClipShape::kRectangle, 0},
        /* 1*/ {kEllipse, common::ClipShape::kEllipse, 0},
        /* 2*/ {kRoundedRectangle, common::ClipShape::kRoundRect, 3 * 26},
    }};
    for (std::size_t row = 0; row < cases.size(); ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        LabelRun preview_run(2);
        preview_run.format.shape = cases[row].shape;
        preview_run.format.corner_radius = 3;
        preview_run.layout.g_print_border = 1;
        LabelRun printer_run = preview_run;
        const RecordingTarget preview = draw(preview_run, PageTarget::kPreview);
        // The clip is each label's box. Its corner sizes are corner_radius times 26, which gives
        // 78 for the rounded rectangle and zero for the other shapes.
        const common::Clip first{cases[row].clip,  500, 400, 5500, 3400, cases[row].corner,
                                 cases[row].corner};
        const common::Clip second{cases[row].clip,  5700, 400, 10700, 3400, cases[row].corner,
                                  cases[row].corner};
        EXPECT_EQ(preview.clips, (std::vector<common::Clip>{first, second}));
        for (const DrawCall& c : preview.calls) {
            // Calls drawn with a one-pixel pen are the border and stay unclipped; every other call
            // must be clipped to one of the two labels.
            const bool decoration = c.state.pen_width == 26;
            EXPECT_EQ(c.clip.has_value(), !decoration) << "call at " << c.x1 << ", " << c.y1;
            if (!decoration) {
                EXPECT_TRUE(*c.clip == first || *c.clip == second);
            }
        }
        // The printer records no clip and no clipped call.
        const RecordingTarget printer = draw(printer_run, PageTarget::kPrinter);
        EXPECT_TRUE(printer.clips.empty());
        for (const DrawCall& c : printer.calls)
            EXPECT_FALSE(c.clip.has_value());
    }
}

struct Mark {
    DrawKind kind;
    int x1, y1, x2, y2;
    bool operator==(const Mark&) const = default;
};
// Lets gtest print a Mark when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Mark& m) {
    return out << "{" << static_cast<int>(m.kind) << ": " << m.x1 << ", " << m.y1 << ", " << m.x2
               << ", " << m.y2 << "}";
}

// The outline or marks of the first label: drawn with a pen one preview pixel wide.
std::vector<Mark> marks_of_first_label(const LabelRun& options, PageTarget which) {
    LabelRun run = options;
    // Drawing a single label keeps the marks to those of the first label.
    run.layout.g_label_count = 1;
    const RecordingTarget target = draw(run, which);
    std::vector<Mark> marks;
    for (const DrawCall& c : target.calls)
        if (c.state.pen_width == 26)
            marks.push_back({c.kind, c.x1, c.y1, c.x2, c.y2});
    return marks;
}

TEST(LabelPageRenderer, OutlineCutLinesOrCutPointsNeverTwoKinds) {
    // Eight 300 u ticks, two from each corner along its edges.
    const auto lines = [](int l, int t, int r, int b) {
        const DrawKind k = DrawKind::kLine;
        return std::vector<Mark>{{k, l, t, l, t + 300}, {k, l, t, l + 300, t},
                                 {k, l, b, l, b - 300}, {k, l, b, l + 300, b},
                                 {k, r, t, r, t + 300}, {k, r, t, r - 300, t},
                                 {k, r, b, r, b - 300}, {k, r, b, r - 300, b}};
    };
    // Four dots of radius r centred on the first label's corners.
    const auto dots = [](int r) {
        const DrawKind k = DrawKind::kEllipse;
        return std::vector<Mark>{{k, 500 - r, 400 - r, 500 + r, 400 + r},
                                 {k, 500 - r, 3400 - r, 500 + r, 3400 + r},
                                 {k, 5500 - r, 400 - r, 5500 + r, 400 + r},
                                 {k, 5500 - r, 3400 - r, 5500 + r, 3400 + r}};
    };
    struct Case {
        int border, cut_lines, cut_points;
        PageTarget which;
        std::vector<Mark> marks;
    };
    // A border wins, so cases 0 and 1 draw only the rectangle even with cut marks asked for, and
    // cut lines win over cut points in case 2. On the preview, cut lines shift 13 u (half a pixel)
    // up and left, to 487 and 387, and dots have a radius of 52 u against 13 u on the printer.
    const std::vector<Case> cases{
        /* 0*/ {1, 1, 1, PageTarget::kPreview, {{DrawKind::kRectangle, 500, 400, 5500, 3400}}},
        /* 1*/ {1, 0, 0, PageTarget::kPrinter, {{DrawKind::kRectangle, 500, 400, 5500, 3400}}},
        /* 2*/ {0, 1, 1, PageTarget::kPreview, lines(487, 387, 5487, 3387)},
        /* 3*/ {0, 1, 0, PageTarget::kPrinter, lines(500, 400, 5500, 3400)},
        /* 4*/ {0, 0, 1, PageTarget::kPreview, dots(52)},
        /* 5*/ {0, 0, 1, PageTarget::kPrinter, dots(13)},
        /* 6*/ {0, 0, 0, PageTarget::kPreview, {}},
    };
    for (std::size_t row = 0; row < cases.size(); ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        LabelRun run;
        run.layout.g_print_border = cases[row].border;
        run.layout.g_print_cut_lines = cases[row].cut_lines;
        run.layout.g_print_cut_points = cases[row].cut_points;
        EXPECT_EQ(marks_of_first_label(run, cases[row].which), cases[row].marks);
    }
}

TEST(LabelPageRenderer, OutlineFollowsTheShape) {
    struct Case {
        std::int32_t shape;
        DrawKind kind;
        std::size_t count;
    };
    // kNoOutline draws no outline even with border printing on; every other shape draws one hollow
    // outline with a one-pixel pen.
    const std::array<Case, 4> cases{{
        /* 0*/ {kRectangle, DrawKind::kRectangle, 1},
        /* 1*/ {kEllipse, DrawKind::kEllipse, 1},
        /* 2*/ {kRoundedRectangle, DrawKind::kRoundRect, 1},
        /* 3*/ {kNoOutline, DrawKind::kRectangle, 0},
    }};
    for (std::size_t row = 0; row < cases.size(); ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        LabelRun run(1);
        run.format.shape = cases[row].shape;
        run.format.corner_radius = 2;
        run.layout.g_print_border = 1;
        const RecordingTarget target = draw(run, PageTarget::kPrinter);
        const std::vector<DrawCall> outlines = target.calls_of(cases[row].kind);
        ASSERT_EQ(outlines.size(), cases[row].count);
        if (cases[row].count == 0)
            continue;
        EXPECT_EQ(outlines[0].state.brush_style, common::BrushStyle::kHollow);
        EXPECT_EQ(outlines[0].state.pen_width, 26);
        // The rounded corner is corner_radius 2 times 26, which gives 52 u.
        if (cases[row].shape == kRoundedRectangle) {
            EXPECT_EQ(outlines[0].corner_width, 52);
        }
    }
}

} // namespace
} // namespace printing
