#include "printing/report_engine_window.h"

#include "common/form_loader.h"
#include "platform/dialogs.h"
#include "printing/report_pagination.h"
#include "printing/report_printing.h"
#include "printing/report_settings_window.h"
#include "printing/report_source_reading.h"
#include "printing/report_state.h"
#include "printing/report_table_builder.h"

#include <QApplication>

namespace printing {
namespace {

constexpr const char* kScaleQuestion =
    "列宽超过了设定纸张的宽度，确定将进行缩放打印，取消重新设置合适的纸张！";
constexpr const char* kRowsTooTallNotice =
    "字体太大，一页纸连一行都打印不下，请减小字体大小或选择更大的纸张！";

void close_settings() {
    if (ReportSettingsWindow* settings = report_state().settings)
        settings->close();
}

class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// The settings are shown again for another choice; nothing is previewed.
bool back_to_settings() {
    if (ReportSettingsWindow* settings = report_state().settings)
        settings->show_again();
    return false;
}

ReportEngineWindow& engine_window() {
    ReportState& state = report_state();
    if (state.engine == nullptr)
        state.engine = new ReportEngineWindow();
    return *state.engine;
}

void open_preview(std::shared_ptr<const ReportGrid> grid) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    prepare_report_printer(*grid, *printer, default_report_paper());
    auto* preview = new ReportPreview(std::move(printer), std::move(grid));
    preview->show();
}

} // namespace

ReportPreview::ReportPreview(std::unique_ptr<QPrinter> printer,
                             std::shared_ptr<const ReportGrid> grid)
    : QPrintPreviewDialog(printer.get(), nullptr, Qt::Window), printer_(std::move(printer)),
      grid_(std::move(grid)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::NonModal);
    setWindowTitle(QString::fromUtf8(kPrintPreviewTitle));
    connect(this, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* target) { print_report(*grid_, *target); });
}

ReportEngineWindow::ReportEngineWindow()
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
      form_(common::load_form("report_engine_window", this)) {
    setObjectName("ReportEngineWindow");
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(form_->size());
    timer_.setInterval(kPollMs);
    connect(&timer_, &QTimer::timeout, this, [this] { on_report_engine_timer(); });
}

void ReportEngineWindow::on_report_engine_timer() {
    if (report_state().preview != nullptr) {
        find_print_preview_window();
        return;
    }
    timer_.stop();
    close();
}

bool ReportEngineWindow::build(const ReportSource& source, const ReportRequest& request) {
    show();
    WaitCursor wait;
    FormulaEvaluator evaluator; // a fresh engine for every build
    ReportBuild built = build_report_table(source, request, evaluator, default_report_paper());
    for (const std::string& notice : built.notices)
        platform::dialogs().message_box(notice, "提示", platform::kInformation);
    if (built.too_wide) {
        hide();
        if (platform::dialogs().message_box(kScaleQuestion, "询问", platform::kOkCancelQuestion) !=
            platform::kOk)
            return back_to_settings();
        fit_report_to_paper_width(built.grid);
    }
    if (!rows_fit_page(built.grid, default_report_paper())) {
        hide();
        platform::dialogs().message_box(kRowsTooTallNotice, "提示", platform::kInformation);
        return back_to_settings();
    }
    grid_ = std::make_shared<const ReportGrid>(std::move(built.grid));
    return true;
}

void build_report_preview(const ReportRequest& request) {
    if (ReportSettingsWindow* settings = report_state().settings)
        settings->hide();
    const QAbstractItemView* list = report_state().source_list;
    const std::optional<ReportSource> source =
        list != nullptr ? read_report_source(*list) : std::nullopt;
    if (!source) {
        platform::dialogs().message_box("非报表型列表框，不能预览", "提示", platform::kInformation);
        close_settings();
        return;
    }
    QPointer<ReportEngineWindow> engine = &engine_window();
    engine->timer().stop(); // polls again once the new preview is open
    if (!engine->build(*source, request))
        return;
    close_settings();
    engine->hide();
    open_preview(engine->grid());
    find_print_preview_window();
    if (engine != nullptr)
        engine->timer().start();
}

} // namespace printing
