/*
 * Connects the widgets of the single-code and batch pages to the MainWindow handlers. Three small
 * lambdas connect a combo's activated signal, a button's clicked signal or a line edit's
 * textChanged signal to a member handler. The colour picker, the tab widget and the batch list use
 * their own signals directly. Each call adds a new Qt connection, so this must run once; a second
 * run would make every handler fire twice.
 */
#include "generation/main_window.h"

namespace generation {

// The handlers of the single-code and batch pages. Combo boxes answer the user's choice only:
// an item set by the program runs no handler unless the program calls it.
void MainWindow::connect_editor_handlers() {
    auto on_choice = [this](QComboBox* combo, void (MainWindow::*handler)()) {
        connect(combo, &QComboBox::activated, this, handler);
    };
    auto on_click = [this](QAbstractButton* button, void (MainWindow::*handler)()) {
        connect(button, &QAbstractButton::clicked, this, handler);
    };
    auto on_text = [this](QLineEdit* edit, void (MainWindow::*handler)()) {
        // textChanged also fires when the program sets the text, so setText on digits_edit and
        // clear on start_edit run their handlers too.
        connect(edit, &QLineEdit::textChanged, this, handler);
    };

    on_choice(c_.type_combo, &MainWindow::on_main_type_selected);
    on_text(c_.digits_edit, &MainWindow::on_main_digits_changed);
    on_choice(c_.magnification_combo, &MainWindow::on_main_magnification_selected);
    on_click(c_.apply_height_button, &MainWindow::on_main_apply_height_clicked);
    on_click(c_.show_digits_check, &MainWindow::on_main_show_digits_clicked);
    on_click(c_.quiet_zone_marks_check, &MainWindow::on_main_quiet_zone_marks_clicked);
    on_click(c_.show_border_check, &MainWindow::on_main_show_border_clicked);
    on_choice(c_.digit_font_combo, &MainWindow::on_main_font_selected);
    on_choice(c_.text_font_combo, &MainWindow::on_main_text_font_selected);
    connect(c_.colour_picker, &common::ColourPicker::colour_changed, this,
            &MainWindow::on_main_colour_changed);
    on_text(c_.top_text_edit, &MainWindow::on_main_top_text_changed);
    on_text(c_.bottom_text_edit, &MainWindow::on_main_bottom_text_changed);
    // currentChanged fires for page changes made by the program as well as by the user.
    connect(c_.pages, &QTabWidget::currentChanged, this, &MainWindow::on_main_tab_changed);
    on_click(c_.save_picture_button, &MainWindow::on_main_save_picture_clicked);
    on_click(c_.manage_database_button, &MainWindow::on_main_manage_database_clicked);
    on_click(c_.query_database_button, &MainWindow::on_main_query_database_clicked);

    on_choice(c_.batch_type_combo, &MainWindow::on_main_batch_type_selected);
    on_text(c_.start_edit, &MainWindow::on_main_batch_start_changed);
    on_click(c_.generate_button, &MainWindow::on_main_batch_generate_clicked);
    on_click(c_.clear_button, &MainWindow::on_main_batch_clear_clicked);
    // The list's clicked signal carries the clicked index, but the handler ignores it and reads
    // current_row.
    connect(c_.batch_list, &QAbstractItemView::clicked, this,
            &MainWindow::on_main_batch_list_clicked);
    on_click(c_.batch_print_button, &MainWindow::on_main_batch_print_clicked);
    on_click(c_.save_text_button, &MainWindow::on_main_batch_save_text_clicked);
    on_click(c_.load_text_button, &MainWindow::on_main_batch_load_text_clicked);

    on_click(c_.add_to_database_button, &MainWindow::on_main_add_to_database_clicked);
    on_click(c_.batch_add_button, &MainWindow::on_main_batch_add_to_database_clicked);
}

} // namespace generation
