#pragma once

#include "printing/report_grid.h"
#include "printing/report_request.h"

#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <memory>

// The holder of the report table while it is built and previewed: a small frameless notice
// with a stop button, modal while the table is built, and the timer that closes it once the
// preview has gone.

namespace printing {

// The print preview "打印预览": a top-level window of its own that prints the finished table,
// shared read-only, so a later build never changes it.
class ReportPreview : public QPrintPreviewDialog {
    Q_OBJECT
public:
    ReportPreview(std::unique_ptr<QPrinter> printer, std::shared_ptr<const ReportGrid> grid);

    const ReportGrid& grid() const { return *grid_; }

private:
    std::unique_ptr<QPrinter> printer_;
    std::shared_ptr<const ReportGrid> grid_;
};

class ReportEngineWindow : public QWidget {
    Q_OBJECT
public:
    ReportEngineWindow();

    QTimer& timer() { return timer_; }
    QPushButton* stop_button() { return stop_button_; }
    // The table of the last build; null before the first.
    std::shared_ptr<const ReportGrid> grid() const { return grid_; }

    // Builds the table of the request; true when it is ready for the preview.
    bool build(const ReportSource& source, const ReportRequest& request);
    void on_report_engine_timer();

    static constexpr int kPollMs = 200;

    // A build that takes longer is stopped and the user told so.
    static std::chrono::seconds build_time_limit();
    static void set_build_time_limit(std::chrono::seconds limit); // tests shorten it

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* form_;
    QPushButton* stop_button_; // "停止按钮"
    QTimer timer_;             // "时钟1"
    bool stop_requested_ = false;
    bool building_ = false; // the build runs on it: it stays until the build is over
    std::shared_ptr<const ReportGrid> grid_;
};

// Builds the report of the settings window's request and opens its print preview.
void build_report_preview(const ReportRequest& request);

} // namespace printing
