/*
 * Builds the progress window from its form, shows the given label, and refuses every close request
 * so that only its owner ends it.
 */
#include "database/progress_window.h"

#include "common/fixed_size_window.h"
#include "common/form_loader.h"

#include <QCloseEvent>

namespace database {

ProgressWindow::ProgressWindow(const QString& label)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      form_(common::load_form("progress_window", this)),
      label_(common::find_control<common::TransparentLabel>(form_, "透明标签1")),
      bar_(common::find_control<QProgressBar>(form_, "进度条1")) {
    setObjectName("ProgressWindow");
    setWindowTitle(form_->windowTitle());
    // The window takes the loaded form's size, so the form's layout fits without resizing.
    common::fix_window_size(*this, form_->size());
    label_->setText(label);
}

void ProgressWindow::closeEvent(QCloseEvent* event) {
    // The handler always answers false, so every close request, including one from the window
    // manager, is ignored.
    if (on_progress_window_close_requested())
        event->accept();
    else
        event->ignore();
}

} // namespace database
