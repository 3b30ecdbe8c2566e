/*
 * Tests how report tables are split into pages. footer_positions plans where footer rows go, and
 * insert_footer_rows writes them into a ReportGrid. paginate_report then breaks the grid into A4
 * pages, and build_report_table builds a grid with its page settings from a ReportSource and a
 * ReportRequest. The helpers below make small grids with three header rows and numbered data rows,
 * then flatten results into row-kind strings or (first, last) grid-row pairs, so each expectation
 * is one comparison. The fixture tests run the full build and then paginate it, checking that the
 * builder's automatic footers and margins agree with the paginator.
 */
#include "printing/report_footers.h"
#include "printing/report_pagination.h"
#include "printing/report_table_builder.h"

#include "report_fixtures.h"

#include <gtest/gtest.h>

#include <array>

namespace printing {
namespace {

using Rows = std::vector<int>;

TEST(ReportFooters, FollowEveryPageAndCloseTheTable) {
    struct Case {
        // automatic is a page length that counts its own footer; these cases set it only when
        // rows_per_page is 0.
        int body_rows, rows_per_page, automatic;
        Rows expected;
    };
    // Each expected value counts the data rows before a footer, the last one being the closing
    // footer, so a count that fills its final page repeats that count; case 3 gives 4, 8, 12 for
    // the full pages and 13 for the closing footer.
    static const std::array<Case, 7> kCases{{
        /* 0*/ {10, 3, 0, {3, 6, 9, 10}},
        /* 1*/ {9, 3, 0, {3, 6, 9, 9}},    // the closing footer follows directly
        /* 2*/ {12, 0, 5, {4, 8, 12, 12}}, // p - 1 data rows and a footer per page
        /* 3*/ {13, 0, 5, {4, 8, 12, 13}},
        /* 4*/ {0, 3, 0, {0}}, // no data row: only the closing footer
        /* 5*/ {0, 0, 5, {0}},
        /* 6*/ {5, 0, 1, {1, 2, 3, 4, 5}}, // p is at least 2
    }};
    for (std::size_t i = 0; i < kCases.size(); ++i) {
        const Case& c = kCases[i];
        EXPECT_EQ(footer_positions(c.body_rows, c.rows_per_page, c.automatic), c.expected)
            << "case " << i;
    }
}

// Grid row i + 3 holds data row i with its number in column 1, below three header rows, so body_of
// can tell which row landed where.
ReportGrid table_of(int data_rows) {
    ReportGrid grid(3, 2);
    grid.set_header_rows(3);
    grid.append_rows(data_rows);
    for (int i = 1; i <= data_rows; ++i)
        grid.set_text(i + 3, 1, std::to_string(i));
    return grid;
}

// The rows below the headers as "d<n>" for data row n and "F" for a footer.
std::vector<std::string> body_of(const ReportGrid& grid) {
    std::vector<std::string> rows;
    for (int r = grid.header_rows() + 1; r <= grid.row_count(); ++r)
        rows.push_back(grid.row_kind(r) == RowKind::kFooter ? "F" : "d" + grid.text(r, 1));
    return rows;
}

TEST(ReportFooters, InsertsMergedFooterRowsInOnePass) {
    ReportGrid grid = table_of(10);
    // The header merge comes first and each of the four footers adds one, so merges()[1] belongs
    // to the first footer at grid row 7 (three headers plus d1 to d3) and spans both columns.
    grid.merge({3, 1, 1, 2});
    insert_footer_rows(grid, "页脚", 3, 0);
    using Body = std::vector<std::string>;
    EXPECT_EQ(body_of(grid), (Body{"d1", "d2", "d3", "F", "d4", "d5", "d6", "F", "d7", "d8", "d9",
                                   "F", "d10", "F"}));
    ASSERT_EQ(grid.merges().size(), 5u);
    EXPECT_EQ(grid.merges()[1].row, 7);
    EXPECT_EQ(grid.merges()[1].columns, 2);
    EXPECT_EQ(grid.text(7, 1), "页脚");
    EXPECT_EQ(grid.cell(7, 1).alignment, kAlignTopLeft);
}

// Pages are given as grid-row pairs, so the first page of a table_of grid starts at row 4.
std::vector<std::pair<int, int>> pages_of(const ReportGrid& grid) {
    std::vector<std::pair<int, int>> pages;
    for (const ReportPage& page : paginate_report(grid, kA4Paper).pages)
        pages.push_back({page.first_row, page.last_row});
    return pages;
}

using Pages = std::vector<std::pair<int, int>>;

TEST(ReportPagination, BreaksAfterFootersAndByRowsPerPage) {
    ReportGrid grid = table_of(10);
    insert_footer_rows(grid, "f", 3, 0);
    // Footers land at grid rows 7, 11 and 15, and the closing one at 17 after d10 at 16; each page
    // ends on a footer.
    EXPECT_EQ(pages_of(grid), (Pages{{4, 7}, {8, 11}, {12, 15}, {16, 17}}));

    ReportGrid counted = table_of(7);
    ReportPrintSettings settings = counted.print_settings();
    settings.rows_per_page = 3;
    counted.set_print_settings(settings);
    // Without footers, rows_per_page 3 alone splits the seven data rows into pages of 3, 3 and 1.
    EXPECT_EQ(pages_of(counted), (Pages{{4, 6}, {7, 9}, {10, 10}}));
}

TEST(ReportPagination, BreaksBeforeARowThatDoesNotFit) {
    // A4 with the template's margins: 2820 high, 3 x 59 for the headers, 2643 left.
    ReportGrid grid = table_of(2);
    grid.set_row_heights(4, 1, 2643); // exactly full
    EXPECT_EQ(pages_of(grid), (Pages{{4, 4}, {5, 5}}));
    grid.set_row_heights(4, 1, 2600);
    grid.set_row_heights(5, 1, 43);
    // 2600 + 43 is exactly the 2643 left, so both rows share a page.
    EXPECT_EQ(pages_of(grid), (Pages{{4, 5}}));
    grid.set_row_heights(5, 1, 44); // one tenth of a millimetre more
    EXPECT_EQ(pages_of(grid), (Pages{{4, 4}, {5, 5}}));

    ReportGrid tall = table_of(3);
    tall.set_row_heights(5, 1, 5000); // taller than a page: a page of its own
    // The row after the tall one also starts a new page rather than joining it.
    EXPECT_EQ(pages_of(tall), (Pages{{4, 4}, {5, 5}, {6, 6}}));
}

TEST(ReportPagination, FooterAndRemarkRowsOpenAPageOnlyWhenForced) {
    ReportGrid grid = table_of(3);
    insert_footer_rows(grid, "f", 3, 0);
    grid.append_rows(3);
    grid.set_row_kinds(9, 3, RowKind::kRemark);
    // footer_positions(3, 3, 0) puts a footer at row 7 and the closing footer right after it at
    // row 8, then three remark rows follow; neither the second footer nor the remarks open a page,
    // so everything stays on one.
    EXPECT_EQ(pages_of(grid), (Pages{{4, 11}}));
    grid.set_row_heights(7, 1, 2643 - 3 * 59); // the first footer fills the page
    // Rows 4 to 7 now take the whole page, so the second footer no longer fits and, forced, opens
    // the second page with the remarks after it.
    EXPECT_EQ(pages_of(grid), (Pages{{4, 7}, {8, 11}}));
}

TEST(ReportPagination, FitToWidthScalesEveryLength) {
    ReportGrid grid = table_of(2);
    grid.set_column_width(1, 1900);
    grid.set_column_width(2, 1900); // twice the printable width: half the scale
    grid.set_row_heights(4, 2, 2643);
    ReportPrintSettings settings = grid.print_settings();
    settings.fit_to_width = true;
    settings.rows_per_page = 1; // ignored when fitted
    grid.set_print_settings(settings);
    const ReportLayout layout = paginate_report(grid, kA4Paper);
    // 3800 wide on a printable 1900 gives 0.5, and at that scale the two 2643-high rows fit
    // together on one page.
    EXPECT_DOUBLE_EQ(layout.scale, 0.5);
    ASSERT_EQ(layout.pages.size(), 1u);
}

// Builds through build_report_table on A4, with one FormulaEvaluator kept for the whole test.
class ReportPageSettings : public ::testing::Test {
protected:
    ReportBuild build(const ReportSource& source, const ReportRequest& request) {
        return build_report_table(source, request, evaluator_, kA4Paper);
    }
    FormulaEvaluator evaluator_;
};

// Every cell of row r holds the text of r, and all columns share pixel_width.
ReportSource numbered_list(int rows, int columns = 1, int pixel_width = 100) {
    ReportSource source;
    for (int c = 0; c < columns; ++c)
        source.columns.push_back({"c" + std::to_string(c), pixel_width, 0});
    for (int r = 1; r <= rows; ++r)
        source.rows.push_back(std::vector<std::string>(columns, std::to_string(r)));
    return source;
}

TEST_F(ReportPageSettings, PlacesAutomaticFootersSoEveryPageEndsWithOne) {
    const ReportSource source = numbered_list(200);
    ReportRequest request = all_columns_of(source);
    request.footer_parts = {"页脚"};
    const ReportGrid grid = build(source, request).grid;
    // Template count: (2820 - 150 - 90 - 59 - 51) / 45 - 4 = 50 rows a page, footer included.
    const Rows footers = [&] {
        Rows rows;
        for (int r = 1; r <= grid.row_count(); ++r)
            if (grid.row_kind(r) == RowKind::kFooter)
                rows.push_back(r);
        return rows;
    }();
    // 50 rows a page means 49 data rows and a footer: rows 4 to 52 then footer 53, and so on up to
    // footer 203 after data row 196; the last four data rows take 204 to 207 and the closing
    // footer is 208.
    EXPECT_EQ(footers, (Rows{53, 103, 153, 203, 208}));
    const ReportLayout layout = paginate_report(grid, kA4Paper);
    ASSERT_EQ(layout.pages.size(), 5u);
    for (const ReportPage& page : layout.pages)
        EXPECT_EQ(grid.row_kind(page.last_row), RowKind::kFooter);
}

TEST_F(ReportPageSettings, KeepsAutomaticPagesWithinThePrintedPage) {
    // Font size 400: rows 600 high; the template's count is -1, two rows a page fit.
    const ReportSource source = numbered_list(5);
    ReportRequest request = all_columns_of(source);
    request.footer_parts = {"f"};
    request.font_size = 400;
    const ReportGrid grid = build(source, request).grid;
    const ReportLayout layout = paginate_report(grid, kA4Paper);
    for (const ReportPage& page : layout.pages)
        EXPECT_EQ(grid.row_kind(page.last_row), RowKind::kFooter);
    // Two rows a page leave room for one data row and its footer, so five rows give five pages,
    // with the closing footer following row 5 directly.
    EXPECT_EQ(layout.pages.size(), 5u);
}

TEST_F(ReportPageSettings, SetsMarginsByWidth) {
    struct Case {
        int pixel_width;
        bool centred;
        bool too_wide;
        int left;
    };
    static const std::array<Case, 5> kCases{{
        /* 0*/ {600, true, false, 300}, // 1500 wide on 1900: centred
        /* 1*/ {600, false, false, 180},
        /* 2*/ {740, false, false, 150}, // 1850 wide: the margin gives way
        /* 3*/ {760, false, false, 100}, // exactly the printable width
        /* 4*/ {761, false, true, 100},  // too wide: the template's margins
    }};
    // Widths print at 2.5 tenths per pixel, so 600 pixels give 1500, and centring gives (2100 -
    // 1500) / 2 = 300 on each side. At 740 pixels, 150 + 1850 + 100 fills the page with the right
    // margin kept at 100, so the left margin shrinks below its default of 180.
    for (std::size_t i = 0; i < kCases.size(); ++i) {
        const Case& c = kCases[i];
        const ReportSource source = numbered_list(2, 1, c.pixel_width);
        ReportRequest request = all_columns_of(source);
        request.centred = c.centred;
        request.page_number_position = 5;
        request.rows_per_page = 7;
        const ReportBuild result = build(source, request);
        const ReportPrintSettings& s = result.grid.print_settings();
        // A table that is too wide falls back to a top margin of 50 and drops the requested
        // page-number position and rows per page.
        EXPECT_EQ(result.too_wide, c.too_wide) << "case " << i;
        EXPECT_EQ(s.left, c.left) << "case " << i;
        EXPECT_EQ(s.right, 100) << "case " << i;
        EXPECT_EQ(s.top, c.too_wide ? 50 : 180) << "case " << i;
        EXPECT_EQ(s.page_number_position, c.too_wide ? 0 : 5) << "case " << i;
        EXPECT_EQ(s.rows_per_page, c.too_wide ? 0 : 7) << "case " << i;
    }
}

TEST_F(ReportPageSettings, ATableWithoutRowsGetsOnlyTheClosingFooter) {
    const ReportSource source = numbered_list(0);
    ReportRequest request = all_columns_of(source);
    request.footer_parts = {"f"};
    const ReportGrid grid = build(source, request).grid;
    // Three header rows plus the closing footer make four rows, printed on one page.
    ASSERT_EQ(grid.row_count(), 4);
    EXPECT_EQ(grid.row_kind(4), RowKind::kFooter);
    EXPECT_EQ(paginate_report(grid, kA4Paper).pages.size(), 1u);
}

} // namespace
} // namespace printing
