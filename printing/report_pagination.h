#pragma once

#include "printing/report_grid.h"
#include "printing/report_paper.h"

#include <vector>

// Splits the report's rows into pages; the header rows repeat on every page.

namespace printing {

// The rows below the header rows that one page prints; none when last_row < first_row.
struct ReportPage {
    int first_row = 0;
    int last_row = -1;
};

struct ReportLayout {
    std::vector<ReportPage> pages;
    double scale = 1; // every length and font of the table, fit to width or the percentage
    PaperSize paper;  // as printed, tenths of a millimetre
    ReportPrintSettings settings;
};

// A page ends after a footer row that a data row follows, before the (b + 1)-th data row with
// b rows per page, and before a row that does not fit (a row taller than a page gets one of its
// own). Footer and remark rows open a page only when the height forces it.
ReportLayout paginate_report(const ReportGrid& grid, PaperSize default_paper);

// Whether a page holds the header rows and the tallest row below them, as printed: when it
// does not, no page shows a whole row.
bool rows_fit_page(const ReportGrid& grid, PaperSize default_paper);

} // namespace printing
