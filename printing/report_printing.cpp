#include "printing/report_printing.h"

#include "printing/report_drawing.h"
#include "printing/report_page_shaper.h"
#include "printing/report_pagination.h"
#include "printing/report_printer_target.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPrinterInfo>

#include <optional>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace printing {
namespace {

// The PDF engine compresses every page through two buffers of 10 MB that it allocates anew for
// each page. glibc would give them back to the system after each page and fault them in again
// for the next, which costs more than drawing a page; the heap keeps them instead.
void keep_page_buffers() {
#ifdef __GLIBC__
    static const bool kept = [] {
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
        return true;
    }();
    (void)kept;
#endif
}

} // namespace

PaperSize default_report_paper() {
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (printer.isNull())
        return kA4Paper;
    const QSizeF size = printer.defaultPageSize().size(QPageSize::Millimeter);
    if (size.isEmpty())
        return kA4Paper;
    return {static_cast<int>(size.width() * 10 + 0.5), static_cast<int>(size.height() * 10 + 0.5)};
}

void prepare_report_printer(const ReportGrid& grid, QPrinter& printer, PaperSize default_paper) {
    const PaperSize paper = oriented_paper_size(grid.print_settings(), default_paper);
    printer.setFullPage(true);
    const QPageSize size(QSizeF(paper.width / 10.0, paper.height / 10.0), QPageSize::Millimeter,
                         QString(), QPageSize::ExactMatch);
    printer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
}

void print_report(const ReportGrid& grid, QPrinter& printer) {
    const PaperSize default_paper = default_report_paper();
    prepare_report_printer(grid, printer, default_paper);
    const ReportLayout layout = paginate_report(grid, default_paper);
    keep_page_buffers();
    // On a PDF the texts of the coming pages are laid out on a thread of their own meanwhile.
    std::optional<ReportPageShaper> shaper;
    const QPaintEngine* engine = printer.paintEngine();
    if (engine != nullptr && engine->type() == QPaintEngine::Pdf)
        shaper.emplace(grid, layout, printer.logicalDpiX(), printer.logicalDpiY());
    QPainter painter(&printer);
    if (!painter.isActive())
        return;
    ReportPrinterTarget target(painter);
    for (std::size_t page = 0; page < layout.pages.size(); ++page) {
        if (page > 0)
            printer.newPage();
        ShapedPage shaped = shaper ? shaper->next_page() : ShapedPage();
        target.use_shaped_texts(&shaped);
        draw_report_page(target, grid, layout, static_cast<int>(page));
        target.finish_page();
        target.use_shaped_texts(nullptr);
        if (shaper)
            shaper->give_back(std::move(shaped));
    }
}

} // namespace printing
