#pragma once

#include <QAbstractItemView>
#include <QPointer>
#include <QWidget>

// Where the report being set up comes from and which of its windows are open. The pointers go
// null by themselves when a window is destroyed.

namespace printing {

class ReportSettingsWindow;
class ReportEngineWindow;

struct ReportState {
    QPointer<QWidget> source_window;         // g_report_window
    QPointer<QAbstractItemView> source_list; // g_report_list
    QPointer<QWidget> preview;               // g_preview_window_handle
    QPointer<ReportSettingsWindow> settings;
    QPointer<ReportEngineWindow> engine;
};

ReportState& report_state();

inline constexpr const char* kPrintPreviewTitle = "打印预览";

// Walks the top-level windows, processing pending events once for each, and keeps the first
// visible one titled "打印预览" in report_state().preview (null when there is none).
void find_print_preview_window();

} // namespace printing
