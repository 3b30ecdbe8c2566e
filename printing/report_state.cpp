#include "printing/report_state.h"

#include <QApplication>

namespace printing {

ReportState& report_state() {
    static ReportState state;
    return state;
}

void find_print_preview_window() {
    ReportState& state = report_state();
    state.preview = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        QPointer<QWidget> examined = window;
        QCoreApplication::processEvents();
        if (examined && examined->isVisible() &&
            examined->windowTitle() == QString::fromUtf8(kPrintPreviewTitle)) {
            state.preview = examined;
            return;
        }
    }
}

} // namespace printing
