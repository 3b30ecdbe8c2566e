#pragma once

#include "printing/report_grid.h"

#include <string>
#include <vector>

// Page footers: a footer row closes every page and the table.

namespace printing {

// The body rows (data and totals, 1-based) after which a footer row goes, in order; the last is
// the closing footer after the last body row. With `rows_per_page` b > 0 one follows every b-th
// body row; otherwise one follows every (p - 1)-th, p = `automatic_page_rows` (at least 2), for
// at most (body rows + 3) / p of them. Without body rows only the closing footer remains.
std::vector<int> footer_positions(int body_rows, int rows_per_page, int automatic_page_rows);

// Inserts the footer rows after the header rows and the body rows of `grid`: merged across
// all columns, `footer_text` top-left in size 30, no ruling on their left, right and bottom.
void insert_footer_rows(ReportGrid& grid, const std::string& footer_text, int rows_per_page,
                        int automatic_page_rows);

} // namespace printing
