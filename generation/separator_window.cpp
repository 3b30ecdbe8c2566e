/*
 * Builds the modal separator dialog from its stored form and writes the choice into the caller's
 * SeparatorChoice. The OK button sets exactly one of the two flags and accepts; the cancel button
 * zeroes the record and rejects.
 */
#include "generation/separator_window.h"

#include "common/fixed_size_window.h"
#include "common/form_loader.h"

namespace generation {

SeparatorWindow::SeparatorWindow(SeparatorChoice& answer, QWidget* parent)
    : QDialog(parent), form_(common::load_form("separator_window", this)),
      space_radio_(common::find_control<QRadioButton>(form_, "单选框1")),
      line_radio_(common::find_control<QRadioButton>(form_, "单选框2")),
      ok_button_(common::find_control<QPushButton>(form_, "按钮1")),
      cancel_button_(common::find_control<QPushButton>(form_, "按钮2")), answer_(answer) {
    setObjectName("SeparatorWindow");
    setWindowTitle(form_->windowTitle());
    // The window is held at the form's size.
    common::fix_window_size(*this, form_->size());
    setModal(true);
    connect(ok_button_, &QPushButton::clicked, this, &SeparatorWindow::on_separator_ok_clicked);
    connect(cancel_button_, &QPushButton::clicked, this,
            &SeparatorWindow::on_separator_cancel_clicked);
}

void SeparatorWindow::on_separator_ok_clicked() {
    const bool by_space = space_radio_->isChecked();
    answer_.g_separate_by_space = by_space ? 1 : 0;
    // Anything but the space button being checked counts as line separation, including neither
    // being checked.
    answer_.g_separate_by_line = by_space ? 0 : 1;
    accept();
}

void SeparatorWindow::on_separator_cancel_clicked() {
    // Cancelling resets both flags to 0, whatever the record held before.
    answer_ = {};
    reject();
}

} // namespace generation
