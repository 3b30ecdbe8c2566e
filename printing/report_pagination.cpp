/*
 * Breaks the report's rows below the header rows into pages. A page ends at a height limit, where
 * data follows a footer, or at a rows-per-page count. Heights are measured in the table's own
 * units against the printable page height divided by the print scale.
 */
#include "printing/report_pagination.h"

#include <algorithm>

namespace printing {
namespace {

// Fit to width uses printable width over table width, so a table half as wide as the printable
// area prints at 2. Otherwise the percentage is used, 80 giving 0.8.
double scale_of(const ReportGrid& grid, PaperSize default_paper) {
    const ReportPrintSettings& settings = grid.print_settings();
    if (settings.fit_to_width && grid.table_width() > 0)
        return static_cast<double>(printable_page_size(settings, default_paper).width) /
               grid.table_width();
    return settings.scale / 100.0;
}

// Page height in the table's own lengths.
double available_height(const ReportGrid& grid, PaperSize default_paper) {
    return printable_page_size(grid.print_settings(), default_paper).height /
           scale_of(grid, default_paper);
}

double header_height(const ReportGrid& grid) {
    double height = 0;
    for (int r = 1; r <= grid.header_rows(); ++r)
        height += grid.row_height(r);
    return height;
}

} // namespace

bool rows_fit_page(const ReportGrid& grid, PaperSize default_paper) {
    int tallest = 0;
    for (int r = grid.header_rows() + 1; r <= grid.row_count(); ++r)
        tallest = std::max(tallest, grid.row_height(r));
    return header_height(grid) + tallest <= available_height(grid, default_paper);
}

ReportLayout paginate_report(const ReportGrid& grid, PaperSize default_paper) {
    ReportLayout layout;
    layout.settings = grid.print_settings();
    layout.paper = oriented_paper_size(layout.settings, default_paper);
    layout.scale = scale_of(grid, default_paper);
    const double available = available_height(grid, default_paper);
    // A rows-per-page count applies only when the report is not fit to width.
    const int rows_per_page = layout.settings.fit_to_width ? 0 : layout.settings.rows_per_page;
    const double headers = header_height(grid);

    // The page starts empty (last_row one below first_row), so no break can fire before its first
    // row; a row taller than a page therefore stays alone on its page.
    ReportPage page{grid.header_rows() + 1, grid.header_rows()};
    // Each page's height budget starts with the header rows repeated on it.
    double used = headers;
    int data_rows = 0;
    for (int r = grid.header_rows() + 1; r <= grid.row_count(); ++r) {
        const RowKind kind = grid.row_kind(r);
        const int height = grid.row_height(r);
        const bool page_has_rows = page.last_row >= page.first_row;
        const bool data = kind == RowKind::kData;
        const bool breaks =
            page_has_rows && ((data && grid.row_kind(r - 1) == RowKind::kFooter) ||
                              (data && rows_per_page > 0 && data_rows == rows_per_page) ||
                              used + height > available);
        if (breaks) {
            layout.pages.push_back(page);
            page = {r, r - 1};
            used = headers;
            data_rows = 0;
        }
        page.last_row = r;
        used += height;
        data_rows += data ? 1 : 0;
    }
    // The last page is always pushed, so a report with no rows below the header still yields one
    // empty page.
    layout.pages.push_back(page);
    return layout;
}

} // namespace printing
