/*
 * Loads a fixed-size top-level window from a form that shows the copy and page numbers of a
 * running job and its stop button. The job drives those controls through the accessors.
 */
#include "printing/print_progress_window.h"

#include "common/form_loader.h"

#include <QCloseEvent>

namespace printing {

PrintProgressWindow::PrintProgressWindow(QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      form_(common::load_form("print_progress_window", this)),
      copies_label_(common::find_control<QLabel>(form_, "份数标签")),
      page_label_(common::find_control<QLabel>(form_, "页号标签")),
      stop_button_(common::find_control<QPushButton>(form_, "终止打印按钮")) {
    setObjectName("PrintProgressWindow");
    setWindowTitle(form_->windowTitle());
    setFixedSize(form_->size());
    // Modal over every window, so nothing changes the settings between the pages of a job.
    setWindowModality(Qt::ApplicationModal);
    QRect placed(QPoint(0, 0), size());
    // Centres on the owner, which must not be null.
    placed.moveCenter(owner->geometry().center());
    move(placed.topLeft());
}

void PrintProgressWindow::closeEvent(QCloseEvent* event) {
    // Every close is ignored, close() from code included, so the window can only be hidden or
    // deleted.
    event->ignore();
}

} // namespace printing
