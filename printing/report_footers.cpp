/*
 * Places footer rows in a report grid. footer_positions picks the body rows the footers follow.
 * insert_footer_rows shifts those rows past the header rows, inserts the footers, and makes each
 * one a single merged, padded text across every column.
 */
#include "printing/report_footers.h"

#include <algorithm>

namespace printing {

// With 10 body rows and 4 per page, footers follow rows 4, 8 and 10. With no fixed count and p =
// 5, the limit is (10 + 3) / 5 = 2, so footers follow 4, 8 and the closing 10.
std::vector<int> footer_positions(int body_rows, int rows_per_page, int automatic_page_rows) {
    std::vector<int> positions;
    if (body_rows > 0 && rows_per_page > 0) {
        for (int i = rows_per_page; i <= body_rows; i += rows_per_page)
            positions.push_back(i);
    } else if (body_rows > 0) {
        const int p = std::max(automatic_page_rows, 2);
        const int limit = (body_rows + 3) / p;
        for (int k = 1; k <= limit && k * (p - 1) <= body_rows; ++k)
            positions.push_back(k * (p - 1));
    }
    positions.push_back(body_rows);
    return positions;
}

void insert_footer_rows(ReportGrid& grid, const std::string& footer_text, int rows_per_page,
                        int automatic_page_rows) {
    const int header_rows = grid.header_rows();
    std::vector<int> after =
        footer_positions(grid.row_count() - header_rows, rows_per_page, automatic_page_rows);
    for (int& row : after)
        row += header_rows;
    const int columns = grid.column_count();
    for (int row : grid.insert_rows_after(after)) {
        const CellRange footer{row, 1, 1, columns};
        grid.set_row_kinds(row, 1, RowKind::kFooter);
        grid.merge(footer);
        grid.set_text(row, 1, footer_text);
        grid.set_alignment(footer, kAlignTopLeft);
        grid.set_font_size(footer, kDefaultFontSize);
        grid.set_padded(footer, true);
        grid.remove_ruling(footer, kRuleLeft | kRuleRight | kRuleBottom);
    }
}

} // namespace printing
