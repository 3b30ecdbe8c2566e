#include "printing/report_pagination.h"

namespace printing {
namespace {

double scale_of(const ReportGrid& grid, PaperSize default_paper) {
    const ReportPrintSettings& settings = grid.print_settings();
    if (settings.fit_to_width && grid.table_width() > 0)
        return static_cast<double>(printable_page_size(settings, default_paper).width) /
               grid.table_width();
    return settings.scale / 100.0;
}

} // namespace

ReportLayout paginate_report(const ReportGrid& grid, PaperSize default_paper) {
    ReportLayout layout;
    layout.settings = grid.print_settings();
    layout.paper = oriented_paper_size(layout.settings, default_paper);
    layout.scale = scale_of(grid, default_paper);
    const double available =
        printable_page_size(layout.settings, default_paper).height / layout.scale;
    const int rows_per_page = layout.settings.fit_to_width ? 0 : layout.settings.rows_per_page;
    double header_height = 0;
    for (int r = 1; r <= grid.header_rows(); ++r)
        header_height += grid.row_height(r);

    ReportPage page{grid.header_rows() + 1, grid.header_rows()};
    double used = header_height;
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
            used = header_height;
            data_rows = 0;
        }
        page.last_row = r;
        used += height;
        data_rows += data ? 1 : 0;
    }
    layout.pages.push_back(page);
    return layout;
}

} // namespace printing
