/*
 * Checks label-sheet layout through lay_out, which stores the page settings and then computes the
 * layout, in that order, from a Sheet of defaults. The results checked are the column and row
 * counts, the page count, the number of skipped sheets and the status text. They also cover the
 * rejection of counts and starts outside 32-bit range, the position and number of each label on a
 * page from labels_on_page, the code each label takes, and the status-bar date text.
 */
#include "common/date_text.h"
#include "printing/label_slots.h"
#include "printing/page_layout.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace printing {
namespace {

// A4 portrait, label 50 x 30 mm, gaps 2 mm, top margin 4 mm, left margin 5 mm.
struct Sheet {
    float paper_width_mm = 210;
    float paper_height_mm = 297;
    float label_width_mm = 50;
    float label_height_mm = 30;
    float gap_horizontal = 2;
    float gap_vertical = 2;
    float margin_top = 4;
    float margin_left = 5;
    // Count and start are doubles so that rows can pass values beyond int range. box_count
    // converts them for the settings.
    double count = 100;
    double start = 1;
    int landscape = 0;
    int vertical_order = 0;
    int mirror = 0;
};

// The layout, format and setup after one computation, together with its result.
struct Laid {
    PrintLayout layout;
    LabelFormat format;
    PageSetup setup;
    int result = 0;
};

Laid lay_out(const Sheet& s) {
    Laid laid;
    laid.format.width_mm = s.label_width_mm;
    laid.format.height_mm = s.label_height_mm;
    // The paper size goes in as millimetres times 10. Gaps and margins go in as millimetres,
    // unscaled.
    store_page_settings(laid.layout,
                        {.landscape = s.landscape,
                         .label_count = box_count(s.count),
                         .paper_width = s.paper_width_mm * 10,
                         .paper_height = s.paper_height_mm * 10,
                         .gap_horizontal = s.gap_horizontal,
                         .gap_vertical = s.gap_vertical,
                         .margin_top = s.margin_top,
                         .margin_left = s.margin_left,
                         .start_position = box_count(s.start),
                         .vertical_order = s.vertical_order,
                         .mirror = s.mirror},
                        laid.setup);
    // In the cases below, the result is the number of pages, 0 when no label fits, and -1 for an
    // invalid count or start.
    laid.result = compute_page_layout(laid.layout, laid.format, laid.setup);
    return laid;
}

TEST(PageLayout, SheetsAndTheirStatus) {
    struct Case {
        Sheet sheet;
        int columns, rows, result, skipped;
        const char* status;
        const char* note;
    };
    // With 50 x 30 mm labels and 2 mm gaps on A4, 3 columns and 9 rows fit, so 27 labels go on a
    // page. 28 labels need 2 pages, and 100 need 4. Start 30 uses slots 30 to 129; slot 129 needs
    // a fifth sheet, but the first sheet is skipped, so 4 pages print. Landscape gives 5 x 6 = 30
    // per page, so 100 labels need 4 pages.
    const std::array<Case, 14> cases{{
        /* 0*/ {
            {.count = 1}, 3, 9, 1, 0, "当前设置可以打印 1 页/每页 27 个( 3 列× 9 行)", "one label"},
        /* 1*/ {{.count = 27}, 3, 9, 1, 0, "当前设置可以打印 1 页/每页 27 个( 3 列× 9 行)", "full"},
        /* 2*/
        {{.count = 28}, 3, 9, 2, 0, "当前设置可以打印 2 页/每页 27 个( 3 列× 9 行)", "one over"},
        /* 3*/
        {{.count = 100}, 3, 9, 4, 0, "当前设置可以打印 4 页/每页 27 个( 3 列× 9 行)", "4 pages"},
        /* 4*/
        {{.count = 100, .start = 30},
         3,
         9,
         4,
         1,
         "当前设置可以打印 4 页/每页 27 个( 3 列× 9 行)",
         "last slot 129: 5 sheets, 1 skipped"},
        /* 5*/
        {{.count = 100, .landscape = 1},
         5,
         6,
         4,
         0,
         "当前设置可以打印 4 页/每页 30 个( 5 列× 6 行)",
         "landscape swaps the extents"},
        /* 6*/
        {{.paper_width_mm = 100, .paper_height_mm = 148, .label_width_mm = 120},
         0,
         4,
         0,
         0,
         "警告： 纸张尺寸小于标签尺寸！",
         "postcard, label too wide"},
        /* 7*/
        {{.margin_left = 150},
         0,
         9,
         0,
         0,
         "警告： 纸张尺寸小于标签尺寸！",
         "margins wider than the paper give no negative count"},
        /* 8*/
        {{.margin_top = 200, .margin_left = 150},
         0,
         0,
         0,
         0,
         "警告： 纸张尺寸小于标签尺寸！",
         "two negatives never multiply into a page"},
        /* 9*/
        {{.gap_horizontal = -50},
         0,
         9,
         0,
         0,
         "警告： 纸张尺寸小于标签尺寸！",
         "label plus gap of 0 divides by nothing"},
        /*10*/
        {{.count = 3, .start = 0},
         3,
         9,
         1,
         0,
         "当前设置可以打印 1 页/每页 27 个( 3 列× 9 行)",
         "start 0 counts as 1"},
        /*11*/
        {{.count = 3, .start = -5},
         3,
         9,
         1,
         0,
         "当前设置可以打印 1 页/每页 27 个( 3 列× 9 行)",
         "start -5 counts as 1"},
        /*12*/ {{.count = 0}, 0, 0, -1, 0, "打印数量无效！", "count 0"},
        /*13*/ {{.count = 3000000000.0}, 0, 0, -1, 0, "打印数量无效！", "count beyond 32 bits"},
    }};
    // The setup must report the same columns and rows as the layout getters. Pages and skipped
    // sheets are checked only when the result is positive, because a failed computation keeps the
    // earlier values.
    for (std::size_t row = 0; row < cases.size(); ++row) {
        const Case& k = cases[row];
        SCOPED_TRACE("row " + std::to_string(row) + ": " + k.note);
        const Laid laid = lay_out(k.sheet);
        EXPECT_EQ(laid.result, k.result);
        EXPECT_EQ(get_label_columns(laid.layout), k.columns);
        EXPECT_EQ(get_label_rows(laid.layout), k.rows);
        EXPECT_EQ(laid.setup.columns, k.columns);
        EXPECT_EQ(laid.setup.rows, k.rows);
        if (k.result > 0) {
            EXPECT_EQ(laid.layout.g_pages, k.result);
            EXPECT_EQ(laid.layout.g_skipped_pages, k.skipped);
        }
        EXPECT_EQ(page_layout_status(laid.result, laid.layout), k.status);
    }
}

TEST(PageLayout, CountAndStartBeyond32BitsAreInvalidNeverWrapped) {
    struct Case {
        double count, start;
        int result;
    };
    // 2147483647 / 27 is 79536431 with remainder 10, so 79536432 pages. Start 2 pushes the last
    // slot to 2^31, which is invalid. A start of 2^31 and counts of ±1e300 are also rejected.
    const std::array<Case, 5> cases{{
        /* 0*/ {2147483647.0, 1, 79536432},
        /* 1*/ {2147483647.0, 2, -1},
        /* 2*/ {1, 2147483648.0, -1},
        /* 3*/ {1e300, 1, -1},
        /* 4*/ {-1e300, 1, -1},
    }};
    for (std::size_t row = 0; row < cases.size(); ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        EXPECT_EQ(lay_out({.count = cases[row].count, .start = cases[row].start}).result,
                  cases[row].result);
    }
}

// An invalid count leaves the layout of the last good settings alone.
TEST(PageLayout, InvalidCountKeepsTheLastLayout) {
    Laid laid = lay_out({.count = 100, .start = 30});
    // The count is zeroed directly, bypassing store_page_settings, so that only the computation
    // sees it.
    laid.layout.g_label_count = 0;
    EXPECT_EQ(compute_page_layout(laid.layout, laid.format, laid.setup), -1);
    EXPECT_EQ(laid.layout.g_columns, 3);
    EXPECT_EQ(laid.layout.g_pages, 4);
    EXPECT_EQ(laid.layout.g_skipped_pages, 1);
}

// cut_points comes from the page setup, while border, cut lines and mirror come from the settings
// passed in.
TEST(PageLayout, StoreCopiesTheCutPointsFromThePageSetup) {
    PrintLayout layout;
    PageSetup setup;
    setup.cut_points = 1;
    store_page_settings(layout, {.print_border = 1, .cut_lines = 1, .mirror = 1}, setup);
    EXPECT_EQ(layout.g_print_cut_points, 1);
    EXPECT_EQ(layout.g_print_border, 1);
    EXPECT_EQ(layout.g_print_cut_lines, 1);
    EXPECT_EQ(layout.g_mirror, 1);
}

TEST(PageLayout, DateTextOfTheStatusBar) {
    // The expected text starts with two blanks and puts three blanks before the weekday name.
    // Weekdays 0 and 6 each map to their own name.
    EXPECT_EQ(common::date_text({.year = 2026, .month = 12, .day = 6, .weekday = 0}),
              "  2026年12月6日   星期日");
    EXPECT_EQ(common::date_text({.year = 2027, .month = 1, .day = 23, .weekday = 6}),
              "  2027年1月23日   星期六");
}

// The defaulted equality and the stream operator let gtest compare whole vectors and print any
// difference.
struct Origin {
    int label;
    int slot;
    float x, y;
    bool operator==(const Origin&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Origin& o) {
    return out << "{label " << o.label << ", slot " << o.slot << ", " << o.x << ", " << o.y << "}";
}

// Keeps the first how_many slots in the order labels_on_page yields them.
std::vector<Origin> first_origins(const Sheet& sheet, int page, std::size_t how_many) {
    const Laid laid = lay_out(sheet);
    std::vector<Origin> origins;
    for (const LabelSlot& s : labels_on_page(laid.layout, laid.format, page))
        if (origins.size() < how_many)
            origins.push_back({s.label_number, s.slot, s.origin_x, s.origin_y});
    return origins;
}

TEST(LabelSlots, OriginsInFillingOrderWithMirror) {
    struct Case {
        Sheet sheet;
        std::vector<Origin> first;
        const char* note;
    };
    // Origins are in hundredths of a millimetre. The margins give x 500 and y 400, and the 52 mm
    // pitch gives 5700 and 10900, while the 32 mm pitch gives 3600. Mirroring puts x at 21000 - x
    // - 5000, giving 15500, 10300 and 5100. In column order, slot 5 is row 5, at 400 + 4 * 3200 =
    // 13200. Start 30 lands in slot 3 of the second sheet.
    const std::array<Case, 6> cases{{
        /* 0*/ {{},
                {{1, 1, 500, 400}, {2, 2, 5700, 400}, {3, 3, 10900, 400}, {4, 4, 500, 3600}},
                "row order"},
        /* 1*/
        {{.mirror = 1},
         {{1, 1, 15500, 400}, {2, 2, 10300, 400}, {3, 3, 5100, 400}, {4, 4, 15500, 3600}},
         "mirror: column 1 on the right"},
        /* 2*/ {{.vertical_order = 1}, {{1, 1, 500, 400}, {2, 2, 500, 3600}}, "column order"},
        /* 3*/ {{.start = 5}, {{1, 5, 5700, 3600}}, "start 5 in row order: row 2, column 2"},
        /* 4*/
        {{.start = 5, .vertical_order = 1},
         {{1, 5, 500, 13200}},
         "start 5 in column order: column 1, row 5"},
        /* 5*/
        {{.count = 100, .start = 30},
         {{1, 3, 10900, 400}, {2, 4, 500, 3600}},
         "start 30: the second sheet, label 1 in its third slot"},
    }};
    for (std::size_t row = 0; row < cases.size(); ++row) {
        SCOPED_TRACE("row " + std::to_string(row) + ": " + cases[row].note);
        EXPECT_EQ(first_origins(cases[row].sheet, 1, cases[row].first.size()), cases[row].first);
    }
}

TEST(LabelSlots, EachPageHoldsItsLabelsOfTheRun) {
    struct Case {
        Sheet sheet;
        int page;
        int first, last;
        const char* note;
    };
    // At 27 labels a page, page 2 holds 28 to 54 and page 4 holds 82 to 100. Start 5 leaves 23
    // slots on page 1, and start 30 leaves 25, which puts labels 80 to 100 on the last page.
    const std::array<Case, 9> cases{{
        /* 0*/ {{}, 1, 1, 27, "page 1"},
        /* 1*/ {{}, 2, 28, 54, "page 2"},
        /* 2*/ {{}, 4, 82, 100, "page 4 leaves the rest empty"},
        /* 3*/ {{}, 5, 0, 0, "past the run"},
        /* 4*/ {{.start = 5}, 1, 1, 23, "start 5"},
        /* 5*/ {{.start = 30}, 1, 1, 25, "start 30"},
        /* 6*/ {{.start = 30}, 4, 80, 100, "start 30, last page"},
        /* 7*/ {{.count = 3, .start = 0}, 1, 1, 3, "start 0 never draws more than the count"},
        /* 8*/ {{.count = 3, .start = -5}, 1, 1, 3, "start -5 never draws more than the count"},
    }};
    for (std::size_t row = 0; row < cases.size(); ++row) {
        const Case& k = cases[row];
        SCOPED_TRACE("row " + std::to_string(row) + ": " + k.note);
        const Laid laid = lay_out(k.sheet);
        const std::vector<LabelSlot> labels = labels_on_page(laid.layout, laid.format, k.page);
        std::vector<int> numbers;
        for (const LabelSlot& s : labels)
            numbers.push_back(s.label_number);
        std::vector<int> expected;
        // A first of 0, used for the page past the run, builds an empty expectation.
        for (int n = k.first; n >= 1 && n <= k.last; ++n)
            expected.push_back(n);
        EXPECT_EQ(numbers, expected);
    }
}

// Label n takes the n-th code in the list. Labels past the end of the list, or any label when the
// list is empty, take the template's own code.
TEST(LabelSlots, CodeOfALabel) {
    const std::string own = "6901234567892";
    const std::vector<std::string> two{"6900000000017", "6900000000024"};
    const std::vector<std::string> one{"6900000000017"};
    EXPECT_EQ(code_of_label(1, two, own), two[0]);
    EXPECT_EQ(code_of_label(2, two, own), two[1]);
    EXPECT_EQ(code_of_label(1, one, own), one[0]);
    for (int n = 2; n <= 5; ++n)
        EXPECT_EQ(code_of_label(n, one, own), own) << "label " << n;
    EXPECT_EQ(code_of_label(1, {}, own), own);
}

} // namespace
} // namespace printing
