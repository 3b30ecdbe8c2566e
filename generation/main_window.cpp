/*
 * Builds the generation window from its stored form. It loads the form, sizes the window to it and
 * fills in what the form cannot hold, then connects the handlers of each area. c_ is looked up in
 * form_, and members initialize in declaration order, so form_ must be declared before c_.
 */
#include "generation/main_window.h"

#include "common/fixed_size_window.h"
#include "common/form_loader.h"
#include "resources/stored_files.h"
#include "symbols/magnification.h"

#include <QHeaderView>
#include <QRegularExpressionValidator>

namespace generation {
namespace {

void accept_only(QLineEdit* edit, const char* pattern) {
    // The validator is parented to the edit, so Qt deletes it along with the edit.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
}

} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QWidget(parent), form_(common::load_form("main_window", this)),
      c_(find_main_controls(form_)) {
    setWindowTitle(form_->windowTitle());
    common::fix_window_size(*this, form_->size());
    // Controls are prepared before any handler is connected, so the setup's own changes reach no
    // handler.
    prepare_controls();
    connect_frame_handlers();
    connect_editor_handlers();
    connect_preview_handlers();
    connect_print_handlers();
}

// What the window definition cannot say: item values, input filters, column widths, icons.
void MainWindow::prepare_controls() {
    for (int i = 0; i < symbols::kMagnificationCount; ++i)
        c_.magnification_combo->setItemData(i, symbols::kDefaultBarHeights[i]);
    accept_only(c_.digits_edit, "[0-9]*");
    accept_only(c_.start_edit, "[0-9]*");
    accept_only(c_.count_edit, "[0-9]*");
    // The pattern allows at most one point, as in "45.7", ".5" or "45." or an empty text; the
    // range check is left to bar_height_from_text.
    accept_only(c_.bar_height_edit, "[0-9]*\\.?[0-9]*");
    fit_batch_code_column();
    // The second column of the batch list is set to 70 pixels wide.
    c_.batch_list->header()->resizeSection(1, 70);
    c_.status_bar->set_part_icon(0, resources::printer_icon());
    c_.status_bar->set_part_icon(2, resources::clock_icon());
}

} // namespace generation
