#pragma once

#include "common/controls/clickable_label.h"

#include <QProgressBar>
#include <QWidget>

namespace database {

// The label and bar shown during a long operation; the user cannot close it.
class ProgressWindow : public QWidget {
    Q_OBJECT
public:
    explicit ProgressWindow(const QString& label);

    QProgressBar* bar() { return bar_; }
    common::TransparentLabel* label() { return label_; }
    // Answers false: the window stays until its operation ends.
    bool on_progress_window_close_requested() { return false; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* form_;
    common::TransparentLabel* label_; // "透明标签1"
    QProgressBar* bar_;               // "进度条1"
};

} // namespace database
