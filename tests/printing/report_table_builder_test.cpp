/*
 * Checks how build_report_table turns a report source (column titles, widths, rows and check
 * marks) and a report request into a printable grid. Every build goes through a fixture that
 * passes the same formula evaluator and A4 paper. Grid rows and columns count from 1. Row 1 holds
 * the report title, row 2 the page header and row 3 the column titles, followed by one row per
 * printed source row and then the totals or statistics row. Most expected row numbers below follow
 * from that order.
 */
#include "printing/report_table_builder.h"

#include "report_fixtures.h"

#include <gtest/gtest.h>

#include <array>

namespace printing {
namespace {

class ReportBuilder : public ::testing::Test {
protected:
    // Every test builds through here so the evaluator and paper never vary, and evaluator_ lives
    // as long as the fixture, across every build in one test.
    ReportBuild build(const ReportSource& source, const ReportRequest& request) {
        return build_report_table(source, request, evaluator_, kA4Paper);
    }
    FormulaEvaluator evaluator_;
};

// Collects one row's texts from column 1 through column_count inclusive, matching the grid's
// 1-based indexing.
std::vector<std::string> row_texts(const ReportGrid& grid, int row) {
    std::vector<std::string> texts;
    for (int c = 1; c <= grid.column_count(); ++c)
        texts.push_back(grid.text(row, c));
    return texts;
}

using Texts = std::vector<std::string>;

// With check boxes on, only checked rows print. With none checked, the grid keeps its three header
// rows and the count row, whose merge spans all four columns.
TEST_F(ReportBuilder, PrintsOnlyCheckedRowsAndCountsThem) {
    ReportSource source = priced_list();
    source.check_boxes = true;
    source.checked = {false, false, false};
    ReportRequest request = all_columns_of(source);
    request.totals_mode = TotalsMode::kRecordCount;
    ReportGrid grid = build(source, request).grid;
    // 4 rows are the title, page header, column titles and count row, with no data row between
    // them.
    ASSERT_EQ(grid.row_count(), 4);
    EXPECT_EQ(grid.text(4, 1), " 合计共 0 条记录");
    ASSERT_EQ(grid.merges().size(), 3u); // title, page header, totals
    EXPECT_EQ(grid.merges()[2].columns, 4);

    // Checking the second and third rows gives 3 + 2 + 1 = 6 rows. Row 4 is then the second source
    // row, so unchecked rows leave no gap.
    source.checked = {false, true, true};
    grid = build(source, request).grid;
    ASSERT_EQ(grid.row_count(), 6);
    EXPECT_EQ(row_texts(grid, 4), (Texts{"6901234567893", "梨", "$2.25", "10"}));
    EXPECT_EQ(grid.text(6, 1), " 合计共 2 条记录");
}

// With no printed row there is nothing to sum, yet the summed column still prints 0.00 rather than
// a blank. Column 1 carries the label and columns outside statistics_columns show dashes.
TEST_F(ReportBuilder, StatisticsOfNoRowsAreZero) {
    ReportSource source = priced_list();
    source.check_boxes = true;
    source.checked = {false, false, false};
    ReportRequest request = all_columns_of(source);
    request.totals_mode = TotalsMode::kStatistics;
    request.statistics_columns = {"零售价格"};
    EXPECT_EQ(row_texts(build(source, request).grid, 4), (Texts{"统计", "-----", "0.00", "-----"}));
}

// Prices carry a currency sign or a comma group and are read as numbers before summing. The
// statistics row is row 7, after three header and three data rows.
TEST_F(ReportBuilder, SumsPricesWithTheirSignsAndGroupSeparators) {
    const ReportSource source = priced_list();
    ReportRequest request = all_columns_of(source);
    request.totals_mode = TotalsMode::kStatistics;
    // "条码号码" is shown trimmed in the settings but the column keeps its blanks: no sum.
    request.statistics_columns = {"零售价格", "数 量", "条码号码"};
    request.statistics_thousands = true;
    const ReportGrid grid = build(source, request).grid;
    // The three prices, written with different signs and one with a comma, add to 1,249.25 once
    // read as numbers, and statistics_thousands groups the sum.
    EXPECT_EQ(row_texts(grid, 7), (Texts{"统计", "-----", "1,249.25", "13.00"}));
    EXPECT_EQ(grid.text(6, 3), "1,234.50"); // printed cells stay as listed
}

// Every column whose title matches a statistics title is summed, duplicates included. Because
// column 1 is itself summed, its sum 1 + 2 = 3 takes the place of the label.
TEST_F(ReportBuilder, SumsEveryColumnOfATitleAndReplacesTheLabelInColumnOne) {
    ReportSource source;
    source.columns = {{"金额", 50, 0}, {"名称", 50, 0}, {"金额", 50, 0}};
    source.rows = {{"1", "a", "10"}, {"2", "b", "20"}};
    ReportRequest request = all_columns_of(source);
    request.totals_mode = TotalsMode::kStatistics;
    request.statistics_columns = {"金额"};
    request.statistics_decimals = 0;
    // Row 6 follows three header rows and two data rows, and 0 decimals prints 3 and 30 with no
    // fraction.
    EXPECT_EQ(row_texts(build(source, request).grid, 6), (Texts{"3", "-----", "30"}));
}

// print_columns picks source columns by zero-based index in the given order, so {2, 1} prints the
// price before the name. The serial column comes first and numbers the printed rows from 1, so the
// third row shows 3.
TEST_F(ReportBuilder, LaysOutSerialAndListColumns) {
    const ReportSource source = priced_list();
    ReportRequest request;
    request.print_columns = {2, 1};
    request.serial_column = true;
    request.font_size = 40;
    const ReportGrid grid = build(source, request).grid;
    ASSERT_EQ(grid.column_count(), 3);
    EXPECT_EQ(row_texts(grid, 3), (Texts{"序号", "零售价格", "  产品名称"}));
    EXPECT_EQ(row_texts(grid, 6), (Texts{"3", "1,234.50", "桃"}));
    // The serial column is 100 wide and list columns take their scaled source width, so the table
    // width 450 is 100 + 150 + 200.
    EXPECT_EQ(grid.column_width(1), 100);
    EXPECT_EQ(grid.column_width(2), 150); // 60 pixels x 2.5
    EXPECT_EQ(grid.column_width(3), 200);
    // Serial cells share alignment 5 with the column titles, and the titles are also bold.
    EXPECT_EQ(grid.cell(4, 1).alignment, 5);
    EXPECT_EQ(grid.cell(4, 2).alignment, 6); // right-aligned list column
    EXPECT_EQ(grid.cell(4, 3).alignment, 4);
    EXPECT_EQ(grid.cell(3, 2).alignment, 5);
    EXPECT_TRUE(grid.cell(3, 2).bold);
    // At this font size the column title row is taller than a data row, 68 against 60.
    EXPECT_EQ(grid.row_height(3), 68);
    EXPECT_EQ(grid.row_height(4), 60);
    EXPECT_EQ(grid.font_size(5, 2), 40);
    // header_rows counts the title, page header and column title rows.
    EXPECT_EQ(grid.header_rows(), 3);
    EXPECT_EQ(grid.table_width(), 450);
}

// Formula columns are appended after the listed ones, giving 4 + 3 = 7. Each is computed per row
// from the cells it names, so the first row gives 12.50 x 3 = 37.5.
TEST_F(ReportBuilder, ComputesFormulaColumnsInTheirFormat) {
    const ReportSource source = priced_list();
    ReportRequest request = all_columns_of(source);
    request.custom_columns = {{"金额", "[零售价格]*[数 量]"},
                              {"金额2", "[零售价格]*[数 量]"},
                              {"金额3", "[零售价格]*[数 量]"}};
    struct Case {
        int decimals;
        const char* first_row;
    };
    // formula_decimals of 2 keeps 37.50, 0 rounds the half away from zero to 38, and -1 rounds to
    // tens, giving 40.
    for (const Case& c : std::array<Case, 3>{{{2, "37.50"}, {0, "38"}, {-1, "40"}}}) {
        request.formula_decimals = c.decimals;
        const ReportGrid grid = build(source, request).grid;
        ASSERT_EQ(grid.column_count(), 7);
        EXPECT_EQ(grid.text(3, 5), "金额");
        EXPECT_EQ(grid.text(4, 5), c.first_row) << c.decimals;
        EXPECT_EQ(grid.text(6, 5), "") << "a non-numeric cell fails, never prints 0";
        EXPECT_EQ(grid.cell(4, 5).alignment, 5);
        // Formula columns have no source width, so they take kDefaultColumnWidth.
        EXPECT_EQ(grid.column_width(5), kDefaultColumnWidth);
    }
}

// A formula cell fails and prints empty on division by zero, a syntax error or an unknown
// reference. A failed cell adds nothing to its column's sum.
TEST_F(ReportBuilder, FailedFormulaCellsPrintEmptyAndAddNothing) {
    ReportSource source;
    source.columns = {{"a", 40, 0}};
    source.rows = {{"1"}, {"0"}, {"2"}};
    ReportRequest request = all_columns_of(source);
    request.custom_columns = {
        {"倒数", "1/[a]"}, {"错", "[a]+"}, {"名", "[b]*2"}, {"千", "[a]*1000.5"}};
    request.formula_thousands = true;
    request.totals_mode = TotalsMode::kStatistics;
    // 倒数 sums 1 + 0.5 to 1.50, skipping the failed row. 千 sums 1000.5 + 0 + 2001 = 3001.5, printed
    // without groups because only formula_thousands is set.
    request.statistics_columns = {"倒数", "千"};
    const ReportGrid grid = build(source, request).grid;
    // Row a = 1 gives 1/1 = 1.00 and 1 x 1000.5 = 1,000.50 with group separators.
    EXPECT_EQ(row_texts(grid, 4), (Texts{"1", "1.00", "", "", "1,000.50"}));
    // For a = 0, 1/0 fails while 0 x 1000.5 is a plain 0.00.
    EXPECT_EQ(row_texts(grid, 5), (Texts{"0", "", "", "", "0.00"}));
    // The separated column sums as written, "1,000.50" counting 1000.5.
    EXPECT_EQ(row_texts(grid, 7), (Texts{"统计", "1.50", "-----", "-----", "3001.50"}));
}

// A formula that never ends is cut off for that cell only. For a = 2, 慢 prints empty while 快 still
// gives 4.00, and the next row computes normally.
TEST_F(ReportBuilder, AnInterruptedFormulaCellFailsAlone) {
    ReportSource source;
    source.columns = {{"a", 40, 0}};
    source.rows = {{"1"}, {"2"}, {"1"}};
    ReportRequest request = all_columns_of(source);
    request.custom_columns = {{"慢", "[a] > 1 ? (function(){for(;;);})() : [a]"}, {"快", "[a]*2"}};
    const ReportBuild build_result = build(source, request);
    const ReportGrid& grid = build_result.grid;
    EXPECT_EQ(row_texts(grid, 4), (Texts{"1", "1.00", "2.00"}));
    EXPECT_EQ(row_texts(grid, 5), (Texts{"2", "", "4.00"}));
    EXPECT_EQ(row_texts(grid, 6), (Texts{"1", "1.00", "2.00"}));
    // The interrupted cell counts as an ordinary failed cell and raises no notice.
    EXPECT_TRUE(build_result.notices.empty());
}

// request.colours holds the scheme followed by three colours. Scheme 1 paints titles and totals
// with the first and every data row with the second. Scheme 2 alternates the second and third
// colours by row, scheme 3 alternates them by column, and scheme 0 paints nothing.
TEST_F(ReportBuilder, ColoursRowsOrColumns) {
    ReportSource source;
    source.columns = {{"a", 40, 0}, {"b", 40, 0}, {"c", 40, 0}};
    source.rows = {{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}};
    ReportRequest request = all_columns_of(source);
    request.totals_mode = TotalsMode::kRecordCount;
    constexpr common::Colour A = 0x0000AA, B = 0x00BB00, C = 0xCC0000, N = common::kNoColour;
    struct Case {
        int scheme;
        std::array<common::Colour, 3> titles, row1, row2, totals;
    };
    static const std::array<Case, 4> kCases{{
        /* 0*/ {0, {N, N, N}, {N, N, N}, {N, N, N}, {N, N, N}},
        /* 1*/ {1, {A, A, A}, {B, B, B}, {B, B, B}, {A, A, A}},
        /* 2*/ {2, {A, A, A}, {B, B, B}, {C, C, C}, {A, A, A}},
        /* 3*/ {3, {A, A, A}, {B, C, B}, {B, C, B}, {A, A, A}},
    }};
    for (const Case& c : kCases) {
        request.colours = {c.scheme, A, B, C};
        const ReportGrid grid = build(source, request).grid;
        for (int col = 1; col <= 3; ++col) {
            EXPECT_EQ(grid.cell(3, col).background, c.titles[col - 1]) << c.scheme;
            EXPECT_EQ(grid.cell(4, col).background, c.row1[col - 1]) << c.scheme;
            EXPECT_EQ(grid.cell(5, col).background, c.row2[col - 1]) << c.scheme;
            // Row 7 is the count row, after three header and three data rows.
            EXPECT_EQ(grid.cell(7, col).background, c.totals[col - 1]) << c.scheme;
        }
        // The report title row stays uncoloured in every scheme.
        EXPECT_EQ(grid.cell(1, 1).background, N);
    }
}

// The ruling as the edges of each cell: rows 3..5 (titles and two data rows) of two columns.
TEST_F(ReportBuilder, LineStylesRuleTheTable) {
    ReportSource source;
    source.columns = {{"a", 40, 0}, {"b", 40, 0}};
    source.rows = {{"1", "2"}, {"3", "4"}};
    ReportRequest request = all_columns_of(source);
    // Edges are bit flags, so a cell's ruling is the OR of the sides it draws.
    constexpr int L = kRuleLeft, T = kRuleTop, R = kRuleRight, B = kRuleBottom;
    struct Case {
        int style;
        std::array<int, 6> edges; // (3,1) (3,2) (4,1) (4,2) (5,1) (5,2)
    };
    // Style 1 rules every cell and style 2 only the outer frame. Style 3 boxes each row with no
    // inner vertical line, style 4 frames each column with no lines between rows, and style 5
    // draws nothing.
    static const std::array<Case, 5> kCases{{
        /* 0*/ {1,
                {L | T | R | B, L | T | R | B, L | T | R | B, L | T | R | B, L | T | R | B,
                 L | T | R | B}},
        /* 1*/ {2, {L | T | B, T | R | B, L | T, T | R, L | B, R | B}},
        /* 2*/ {3, {L | T | B, T | R | B, L | T | B, T | R | B, L | T | B, T | R | B}},
        /* 3*/ {4, {L | T | R, L | T | R, L | R, L | R, L | R | B, L | R | B}},
        /* 4*/ {5, {0, 0, 0, 0, 0, 0}},
    }};
    for (const Case& c : kCases) {
        request.line_style = c.style;
        const ReportGrid grid = build(source, request).grid;
        std::array<int, 6> edges{};
        for (int i = 0; i < 6; ++i)
            edges[i] = grid.cell(3 + i / 2, 1 + i % 2).edges;
        EXPECT_EQ(edges, c.edges) << "style " << c.style;
        // The title and page header rows stay unruled in every style.
        EXPECT_EQ(grid.cell(1, 1).edges | grid.cell(2, 2).edges, 0);
    }
}

// Title text, face, colour and bold apply across the merged title row, as cells (1,2) and (1,3)
// show, and a 66-point title makes row 1 198 high.
TEST_F(ReportBuilder, FillsTitleHeaderAndRemark) {
    const ReportSource source = priced_list();
    ReportRequest request = all_columns_of(source);
    request.report_title = "库存表";
    request.title_font = {"黑体", 0x0000FF, true, 66};
    request.header_parts = {"甲", "乙"};
    request.remark = "备注文字";
    const ReportBuild build_result = build(source, request);
    const ReportGrid& grid = build_result.grid;
    EXPECT_TRUE(build_result.notices.empty());
    EXPECT_EQ(grid.text(1, 1), "库存表");
    EXPECT_EQ(grid.face_name(grid.cell(1, 1)), "黑体");
    EXPECT_TRUE(grid.cell(1, 3).bold);
    EXPECT_EQ(grid.cell(1, 2).text_colour, 0x0000FFu);
    EXPECT_EQ(grid.row_height(1), 198);
    // 700 wide: N = 41 bytes, 4 used, 37 blanks between.
    EXPECT_EQ(grid.text(2, 1), "甲" + std::string(37, ' ') + "乙");
    EXPECT_EQ(grid.cell(2, 1).alignment, 7);
    EXPECT_TRUE(grid.cell(2, 1).padded);
    // The 9 rows are the three header rows, three data rows, a blank row 7, and the remark in rows
    // 8 and 9.
    ASSERT_EQ(grid.row_count(), 9);
    EXPECT_EQ(grid.text(7, 1), "");
    EXPECT_EQ(grid.text(8, 1), "备注文字");
    EXPECT_EQ(grid.row_kind(8), RowKind::kRemark);
    // The remark's second row is 150 high.
    EXPECT_EQ(grid.row_height(9), 150);
    const CellRange remark = grid.merges().back();
    EXPECT_EQ((std::array{remark.row, remark.column, remark.rows, remark.columns}),
              (std::array{8, 1, 2, 3})); // the last column stays out
}

// Header and footer texts longer than the 41 bytes a 700-wide table holds are cut to 41. Each cut
// adds its own notice, the header's first.
TEST_F(ReportBuilder, ReportsCutHeaderAndFooterInOrder) {
    const ReportSource source = priced_list();
    ReportRequest request = all_columns_of(source);
    request.header_parts = {std::string(50, 'h')};
    request.footer_parts = {std::string(50, 'f')};
    const ReportBuild result = build(source, request);
    EXPECT_EQ(result.notices, (Texts{kHeaderTooLongNotice, kFooterTooLongNotice}));
    EXPECT_EQ(result.grid.text(2, 1), std::string(41, 'h'));
}

} // namespace
} // namespace printing
