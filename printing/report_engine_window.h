#pragma once

#include "printing/formula_evaluator.h"
#include "printing/report_grid.h"
#include "printing/report_request.h"

#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTimer>
#include <QWidget>

#include <memory>

// The holder of the report table while it is built and previewed: a small frameless notice,
// the formula evaluator and the timer that closes it once the preview has gone.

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
    // The table of the last build; null before the first.
    std::shared_ptr<const ReportGrid> grid() const { return grid_; }

    // Builds the table of the request; true when it is ready for the preview.
    bool build(const ReportSource& source, const ReportRequest& request);
    void on_report_engine_timer();

    static constexpr int kPollMs = 200;

private:
    QWidget* form_;
    QTimer timer_; // "时钟1"
    std::shared_ptr<const ReportGrid> grid_;
};

// Builds the report of the settings window's request and opens its print preview.
void build_report_preview(const ReportRequest& request);

} // namespace printing
