#include "printing/report_state.h"

#include <QApplication>

#include <vector>

namespace printing {

ReportState& report_state() {
    static ReportState state;
    return state;
}

void find_print_preview_window() {
    // The handle changes only when the search is over: a timer tick that runs among the
    // events processed here must not take an open preview for a closed one.
    ReportState& state = report_state();
    // Events processed on the way may destroy windows further down the list.
    std::vector<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets())
        windows.emplace_back(window);
    for (const QPointer<QWidget>& examined : windows) {
        QCoreApplication::processEvents();
        if (examined && examined->isVisible() &&
            examined->windowTitle() == QString::fromUtf8(kPrintPreviewTitle)) {
            state.preview = examined;
            return;
        }
    }
    state.preview = nullptr;
}

} // namespace printing
