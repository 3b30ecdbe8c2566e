#include "printing/label_print_window.h"

#include "common/painter_target.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "printing/label_page_renderer.h"
#include "printing/paper_sizes.h"
#include "printing/print_records.h"

#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QScopedValueRollback>

#include <algorithm>
#include <array>

namespace printing {
namespace {

// The paper of the paper list's item; "自定义" is the size typed, in tenths of a millimetre.
QPageSize page_size_of(int paper_index, int width_tenths, int height_tenths) {
    static constexpr std::array<QPageSize::PageSizeId, 9> kIds{
        QPageSize::Letter, QPageSize::Tabloid, QPageSize::Legal, QPageSize::A3,      QPageSize::A4,
        QPageSize::A5,     QPageSize::JisB4,   QPageSize::JisB5, QPageSize::Postcard};
    if (paper_index >= 0 && paper_index < static_cast<int>(kIds.size()))
        return QPageSize(kIds[static_cast<std::size_t>(paper_index)]);
    return QPageSize(QSizeF(width_tenths / 10.0, height_tenths / 10.0), QPageSize::Millimeter,
                     QString(), QPageSize::ExactMatch);
}

// The paper the layout is made for, from the paper's edge; false when the printer does not
// take it.
bool set_paper(QPrinter& printer, const QPageSize& size, QPageLayout::Orientation orientation) {
    printer.setFullPage(true);
    printer.setPageSize(size);
    printer.setPageOrientation(orientation);
    const QPageLayout taken = printer.pageLayout();
    return taken.pageSize().isEquivalentTo(size) && taken.orientation() == orientation;
}

bool cancelled(const QPrinter& printer) {
    return printer.printerState() == QPrinter::Aborted || printer.printerState() == QPrinter::Error;
}

} // namespace

// The pages and copies chosen in the print dialog. A spooler makes the copies itself; for a
// file the job draws them: the whole range once for each copy when collated, else each page
// that many times in a row.
LabelPrintWindow::JobPlan LabelPrintWindow::plan_job(const QPrinter& printer, int pages) {
    JobPlan plan{.first_page = 1, .last_page = pages};
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() >= 1) {
        plan.first_page = printer.fromPage();
        plan.last_page = std::min(pages, printer.toPage());
    }
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    plan.passes = printer.collateCopies() ? copies : 1;
    plan.repeats = printer.collateCopies() ? 1 : copies;
    return plan;
}

void LabelPrintWindow::on_label_print_start_clicked() {
    print_labels({}, false);
}

void LabelPrintWindow::on_label_print_menu_print_page_selected() {
    print_labels({std::to_string(layout_.g_current_page)}, true);
}

bool LabelPrintWindow::take_page_from_list(std::vector<std::string>& page_list, int page) {
    if (page_list.empty()) {
        layout_.g_page_list_used_up = 1;
        return false;
    }
    const auto listed = std::find(page_list.begin(), page_list.end(), std::to_string(page));
    if (listed == page_list.end())
        return false;
    page_list.erase(listed);
    return true;
}

void LabelPrintWindow::update_print_progress(int page, int copy) {
    if (!progress_)
        return;
    progress_->page_label()->setText(QString::number(page));
    progress_->copies_label()->setText(QString::number(copy));
}

void LabelPrintWindow::close_print_progress_window() {
    progress_.reset();
}

void LabelPrintWindow::on_print_progress_stop_clicked() {
    layout_.g_stop_printing = 1;
}

PrintOutcome LabelPrintWindow::fail_job(QPrinter& printer) {
    const QString where =
        printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
    platform::dialogs().message_box("打印失败：" + where.toStdString(),
                                    "Zorvik:", platform::kError);
    return {PrintOutcome::kFailed};
}

bool LabelPrintWindow::draw_label_printer(const PrinterPage& page, const LabelSlot& slot) {
    if (cancelled(page.printer))
        return false;
    page.renderer.draw_label(page.target, page.labels, slot);
    return true;
}

// A job the printer reports as cancelled or broken ends at once and leaves no partial file.
PrintOutcome LabelPrintWindow::cancel_job(QPrinter& printer, QPainter& painter) {
    const bool failed = printer.printerState() == QPrinter::Error;
    printer.abort();
    painter.end();
    if (!printer.outputFileName().isEmpty())
        QFile::remove(printer.outputFileName());
    close_print_progress_window();
    return failed ? fail_job(printer) : PrintOutcome{PrintOutcome::kCancelled};
}

PrintOutcome LabelPrintWindow::print_labels(std::vector<std::string> page_list,
                                            bool current_pages_only) {
    if (job_running_)
        return {PrintOutcome::kCancelled};
    // The job works on its own copy: nothing the window does between pages changes it.
    PrintLayout job = layout_;
    PageSetup setup = print_records().g_page_setup;
    if (compute_page_layout(job, print_records().g_label_format, setup) < 1)
        return {PrintOutcome::kCancelled};

    QPrinter printer(QPrinter::HighResolution);
    const QPageSize paper = page_size_of(setup.paper_index, static_cast<int>(job.g_paper_width),
                                         static_cast<int>(job.g_paper_height));
    const auto orientation = job.g_landscape == 1 ? QPageLayout::Landscape : QPageLayout::Portrait;
    set_paper(printer, paper, orientation);
    if (!platform::dialogs().print_dialog(printer, job.g_pages))
        return {PrintOutcome::kCancelled};
    // The dialog may have put its own paper on the printer: the layout is made for this one.
    if (!set_paper(printer, paper, orientation))
        return fail_job(printer);
    QPainter painter;
    if (!painter.begin(&printer))
        return fail_job(printer);

    const QScopedValueRollback running(job_running_, true);
    progress_ = std::make_unique<PrintProgressWindow>(this);
    connect(progress_->stop_button(), &QPushButton::clicked, this,
            &LabelPrintWindow::on_print_progress_stop_clicked);
    progress_->show();
    const PrintOutcome outcome = run_job({job, plan_job(printer, job.g_pages), current_pages_only},
                                         printer, painter, page_list);
    close_print_progress_window();
    layout_.g_stop_printing = 0;
    layout_.g_page_list_used_up = 0;
    return outcome;
}

PrintOutcome LabelPrintWindow::run_job(const PrintRun& run, QPrinter& printer, QPainter& painter,
                                       const std::vector<std::string>& page_list) {
    common::ActivePainterTarget target(painter);
    const PrintRecords& records = print_records();
    const LabelSheet labels{run.layout, records.g_label_format, records.g_label_elements,
                            records.g_print_codes};
    const LabelPageRenderer renderer(PageTarget::kPrinter, preview_pixel());
    const PrinterPage on_printer{printer, target, renderer, labels};
    bool page_drawn = false;
    for (int pass = 1; pass <= run.plan.passes; ++pass) {
        std::vector<std::string> pages_left = page_list;
        for (int page = run.plan.first_page; page <= run.plan.last_page; ++page) {
            const bool listed = take_page_from_list(pages_left, page);
            if ((!run.current_pages_only || listed) &&
                !print_page_copies(run, on_printer, {page, pass}, page_drawn))
                return cancel_job(printer, painter);
            platform::process_pending_events();
            if (layout_.g_stop_printing == 1) {
                if (!painter.end())
                    return fail_job(printer);
                return {PrintOutcome::kStopped, page};
            }
            if (run.current_pages_only && layout_.g_page_list_used_up == 1) {
                layout_.g_page_list_used_up = 0;
                break;
            }
        }
    }
    if (!painter.end())
        return fail_job(printer);
    return {PrintOutcome::kFinished};
}

// The copies of one page that the job draws in a row; false when the printer reports the job
// as cancelled.
bool LabelPrintWindow::print_page_copies(const PrintRun& run, const PrinterPage& on_printer,
                                         PageCopy at, bool& page_drawn) {
    for (int repeat = 1; repeat <= run.plan.repeats; ++repeat) {
        update_print_progress(at.page, run.plan.passes > 1 ? at.pass : repeat);
        // A new page only before a page that prints: the job never ends on an empty one.
        if (page_drawn)
            on_printer.printer.newPage();
        page_drawn = true;
        if (!draw_page_printer(on_printer, at.page))
            return false;
    }
    return true;
}

bool LabelPrintWindow::draw_page_printer(const PrinterPage& page, int number) {
    for (const LabelSlot& slot :
         labels_on_page(page.labels.layout, print_records().g_label_format, number))
        if (!draw_label_printer(page, slot))
            return false;
    return true;
}

} // namespace printing
