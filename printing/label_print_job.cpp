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

bool cancelled(const QPrinter& printer) {
    return printer.printerState() == QPrinter::Aborted || printer.printerState() == QPrinter::Error;
}

} // namespace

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

// The spooler makes the copies: the job draws each page once, as copy 1.
void LabelPrintWindow::update_print_progress(int page) {
    if (!progress_)
        return;
    progress_->page_label()->setText(QString::number(page));
    progress_->copies_label()->setText("1");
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
    printer.setFullPage(true); // positions from the paper's edge, as the preview shows them
    printer.setPageSize(page_size_of(setup.paper_index, static_cast<int>(job.g_paper_width),
                                     static_cast<int>(job.g_paper_height)));
    printer.setPageOrientation(job.g_landscape == 1 ? QPageLayout::Landscape
                                                    : QPageLayout::Portrait);
    if (!platform::dialogs().print_dialog(printer))
        return {PrintOutcome::kCancelled};
    QPainter painter;
    if (!painter.begin(&printer))
        return fail_job(printer);

    const QScopedValueRollback running(job_running_, true);
    progress_ = std::make_unique<PrintProgressWindow>();
    connect(progress_->stop_button(), &QPushButton::clicked, this,
            &LabelPrintWindow::on_print_progress_stop_clicked);
    progress_->show();
    const PrintOutcome outcome = run_job(job, printer, painter, page_list, current_pages_only);
    close_print_progress_window();
    layout_.g_stop_printing = 0;
    layout_.g_page_list_used_up = 0;
    return outcome;
}

PrintOutcome LabelPrintWindow::run_job(const PrintLayout& job, QPrinter& printer, QPainter& painter,
                                       std::vector<std::string>& page_list,
                                       bool current_pages_only) {
    common::ActivePainterTarget target(painter);
    const PrintRecords& records = print_records();
    const LabelSheet labels{job, records.g_label_format, records.g_label_elements,
                            records.g_print_codes};
    const LabelPageRenderer renderer(PageTarget::kPrinter, preview_pixel());
    bool page_drawn = false;
    for (int page = 1; page <= job.g_pages; ++page) {
        const bool listed = take_page_from_list(page_list, page);
        if (!current_pages_only || listed) {
            update_print_progress(page);
            // A new page only before a page that prints: the job never ends on an empty one.
            if (page_drawn)
                printer.newPage();
            page_drawn = true;
            for (const LabelSlot& slot : labels_on_page(job, records.g_label_format, page))
                if (!draw_label_printer({printer, target, renderer, labels}, slot))
                    return cancel_job(printer, painter);
        }
        platform::process_pending_events();
        const bool stopped = layout_.g_stop_printing == 1;
        if ((current_pages_only && layout_.g_page_list_used_up == 1) || stopped) {
            if (!painter.end())
                return fail_job(printer);
            return stopped ? PrintOutcome{PrintOutcome::kStopped, page}
                           : PrintOutcome{PrintOutcome::kFinished};
        }
    }
    if (!painter.end())
        return fail_job(printer);
    return {PrintOutcome::kFinished};
}

} // namespace printing
