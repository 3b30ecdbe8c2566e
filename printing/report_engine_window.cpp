/*
 * Runs the report build behind a small notice window that can stop it, then opens a non-modal
 * print preview. build_report_preview hides the settings window, reads the source from the list in
 * report_state, and gets the one notice window kept there. That window's build() runs the table
 * builder with a pacing callback that processes events and applies the shared time limit; a stop
 * or a refusal shows the settings again. On success the preview gets its own printer and a
 * read-only share of the grid. The notice's timer then closes the notice once
 * report_state().preview is null.
 */
#include "printing/report_engine_window.h"

#include "common/form_loader.h"
#include "platform/dialogs.h"
#include "printing/formula_evaluator.h"
#include "printing/report_pagination.h"
#include "printing/report_printing.h"
#include "printing/report_settings_window.h"
#include "printing/report_source_reading.h"
#include "printing/report_state.h"
#include "printing/report_table_builder.h"

#include <QApplication>
#include <QCloseEvent>

#include <string>

namespace printing {
namespace {

// Asked when the table is wider than the paper: OK scales it to the paper width, and Cancel shows
// the settings again.
constexpr const char* kScaleQuestion =
    "列宽超过了设定纸张的宽度，确定将进行缩放打印，取消重新设置合适的纸张！";
// Shown when not even one row fits on a page.
constexpr const char* kRowsTooTallNotice =
    "字体太大，一页纸连一行都打印不下，请减小字体大小或选择更大的纸张！";
constexpr std::chrono::seconds kBuildTimeLimit(60);

// One limit for all windows, read by BuildPace on every call, so a change also reaches a build
// already running.
std::chrono::seconds& build_limit() {
    static std::chrono::seconds limit = kBuildTimeLimit;
    return limit;
}

std::string time_over_notice() {
    return "生成预览的时间超过了" + std::to_string(build_limit().count()) +
           "秒，已停止生成！请减少打印的行或简化公式后再试。";
}

// Asked between the steps of a build: lets the notice paint and its stop button work now and
// then, and says no once the user has stopped or the build has taken too long.
class BuildPace {
public:
    // events_ starts at the start time, so events are first processed about 20 ms into the build.
    explicit BuildPace(const bool& stop_requested)
        : stop_requested_(stop_requested), started_(Clock::now()), events_(started_) {}

    bool operator()() {
        const auto now = Clock::now();
        // Events are processed at most every 20 ms; only then can a click on the stop button set
        // stop_requested_.
        if (now - events_ >= kEventsInterval) {
            events_ = now;
            QCoreApplication::processEvents();
        }
        // Once over time, a build stays over even if the limit is raised later.
        time_over_ = time_over_ || now - started_ >= build_limit();
        return !stop_requested_ && !time_over_;
    }
    bool time_over() const { return time_over_; }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr auto kEventsInterval = std::chrono::milliseconds(20);

    const bool& stop_requested_;
    Clock::time_point started_;
    Clock::time_point events_;
    bool time_over_ = false;
};

void close_settings() {
    if (ReportSettingsWindow* settings = report_state().settings)
        settings->close();
}

// Restores the cursor on every way out of build(), including the early returns.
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

// Creates the notice on first use and records it in report_state; closeEvent clears the record, so
// the next call after a close makes a new window.
ReportEngineWindow& engine_window() {
    ReportState& state = report_state();
    if (state.engine == nullptr)
        state.engine = new ReportEngineWindow();
    return *state.engine;
}

// The preview deletes itself on close, along with its printer and its share of the grid.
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
    // Each paint request prints the whole grid onto the preview's printer.
    connect(this, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* target) { print_report(*grid_, *target); });
}

ReportEngineWindow::ReportEngineWindow()
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
      form_(common::load_form("report_engine_window", this)),
      stop_button_(common::find_control<QPushButton>(form_, "停止按钮")) {
    setObjectName("ReportEngineWindow");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal); // while it shows, only its stop button answers
    setFixedSize(form_->size());
    // BuildPace reads this flag while the build processes events.
    connect(stop_button_, &QPushButton::clicked, this, [this] { stop_requested_ = true; });
    timer_.setInterval(kPollMs);
    connect(&timer_, &QTimer::timeout, this, [this] { on_report_engine_timer(); });
}

// Each tick looks for the preview window while one is recorded; once none is, the timer stops and
// the notice closes, which deletes it.
void ReportEngineWindow::on_report_engine_timer() {
    if (report_state().preview != nullptr) {
        find_print_preview_window();
        return;
    }
    timer_.stop();
    close();
}

std::chrono::seconds ReportEngineWindow::build_time_limit() {
    return build_limit();
}

void ReportEngineWindow::set_build_time_limit(std::chrono::seconds limit) {
    build_limit() = limit;
}

void ReportEngineWindow::closeEvent(QCloseEvent* event) {
    // build() is still running on this window, so closing is refused until it returns.
    if (building_) {
        event->ignore();
        return;
    }
    // Deleted only once events are processed again: the next build makes a notice of its own.
    if (report_state().engine == this)
        report_state().engine = nullptr;
    QWidget::closeEvent(event);
}

bool ReportEngineWindow::build(const ReportSource& source, const ReportRequest& request) {
    stop_requested_ = false;
    building_ = true;
    show();
    QCoreApplication::processEvents(); // the notice paints before the build holds the loop
    WaitCursor wait;
    BuildPace pace(stop_requested_);
    ReportBuild built = build_report_table(source, request, report_formula_evaluator(),
                                           default_report_paper(), [&pace] { return pace(); });
    // From here on the window can be closed again.
    building_ = false;
    if (built.stopped) {
        hide();
        // Only an overrun is reported; a stop by the user returns quietly.
        if (pace.time_over())
            platform::dialogs().message_box(time_over_notice(), "提示", platform::kInformation);
        if (ReportSettingsWindow* settings = report_state().settings)
            settings->show_again();
        return false;
    }
    // Errors and then notices are each shown in a dialog of their own, before any question about
    // the width.
    for (const std::string& error : built.errors)
        platform::dialogs().message_box(error, "错误", platform::kError);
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
    // With no list, or a list that can't be read as a report, nothing is built and the settings
    // close.
    const std::optional<ReportSource> source =
        list != nullptr ? read_report_source(*list) : std::nullopt;
    if (!source) {
        platform::dialogs().message_box("非报表型列表框，不能预览", "提示", platform::kInformation);
        close_settings();
        return;
    }
    // A QPointer becomes null if the window is deleted meanwhile, and it is checked before the
    // timer starts again.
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
