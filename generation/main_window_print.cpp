#include "generation/main_window.h"

#include "common/open_windows.h"
#include "platform/dialogs.h"
#include "printing/label_print_window.h"
#include "printing/print_records.h"

namespace generation {

void MainWindow::connect_print_handlers() {
    connect(c_.print_button, &QPushButton::clicked, this, &MainWindow::on_main_print_clicked);
}

void MainWindow::on_main_print_clicked() {
    delete common::find_open_window("LabelPrintWindow");
    if (preview_.g_preview_drawn == 0) {
        platform::dialogs().message_box("没有要打印的条码！", "Zorvik:", platform::kWarning);
        return;
    }
    build_label_template();
    printing::open_label_print_window();
}

void MainWindow::build_label_template() {
    const printing::LabelSymbolSettings settings{
        .type_index = c_.type_combo->currentIndex(),
        .digits = c_.digits_edit->text().toStdString(),
        .check_digit = c_.check_digit_label->text().toStdString(),
        .colour = c_.colour_picker->colour(),
        .show_digits = c_.show_digits_check->isChecked(),
        .digit_font = c_.digit_font_combo->currentText().toStdString(),
        .magnification_position = c_.magnification_combo->currentIndex(),
        .quiet_zone_marks = c_.quiet_zone_marks_check->isChecked(),
        .show_border = c_.show_border_check->isChecked(),
        .top_text = c_.top_text_edit->text().toStdString(),
        .bottom_text = c_.bottom_text_edit->text().toStdString(),
        .text_font = c_.text_font_combo->currentText().toStdString(),
    };
    printing::PrintRecords& r = printing::print_records();
    printing::build_label_template({.settings = settings, .layout = preview_}, r.g_label_format,
                                   r.g_page_setup, r.g_label_elements);
}

} // namespace generation
