/*
 * Prints the main window's symbol as a label. The print button leads to on_main_print_clicked. It
 * closes any open label print window, then refuses when no preview has been drawn or when the code
 * cannot print for the selected type. Otherwise it fills the print records' label template from
 * the window's controls and the preview layout, and opens the label print window.
 * print_code_labels takes a full code from elsewhere: it selects the type by the code's length,
 * puts the digits in, composes the preview and then goes on as the print button does.
 */
#include "generation/main_window.h"

#include "common/open_windows.h"
#include "platform/dialogs.h"
#include "printing/label_print_window.h"
#include "printing/print_records.h"
#include "printing/printable_codes.h"
#include "symbols/check_digit_text.h"
#include "symbols/symbol_type.h"

namespace generation {

void MainWindow::connect_print_handlers() {
    connect(c_.print_button, &QPushButton::clicked, this, &MainWindow::on_main_print_clicked);
}

void MainWindow::on_main_print_clicked() {
    // An open label print window is destroyed before any check, so it is gone even when printing
    // is refused; deleting the null result of no open window does nothing.
    delete common::find_open_window("LabelPrintWindow");
    if (preview_.g_preview_drawn == 0) {
        platform::dialogs().message_box("没有要打印的条码！", "Zorvik:", platform::kWarning);
        return;
    }
    const int type = c_.type_combo->currentIndex();
    // The check gets the code with its check digit recomputed from the digit box, not the label's
    // text, along with the name of the selected type.
    if (!printing::code_prints_or_tell(label_code(), symbols::kSymbolTypes.at(type).name))
        return;
    build_label_template();
    printing::open_label_print_window();
}

// The code the label template carries: the check digit is the one of the type and digits,
// whatever the label still shows.
std::string MainWindow::label_code() const {
    const std::string digits = c_.digits_edit->text().toStdString();
    return digits + symbols::check_digit_text(c_.type_combo->currentIndex(), digits);
}

void MainWindow::print_code_labels(const std::string& full_code) {
    // The type's own handler runs too: it gives the digit box the type's length, so a longer
    // code than the last type's is not cut.
    if (const auto type = symbols::symbol_type_from_full_length(full_code.size())) {
        c_.type_combo->setCurrentIndex(static_cast<int>(*type));
        on_main_type_selected();
    }
    // The last character is taken as the check digit and left out, so "6901234567892" puts
    // "690123456789" in the digit box.
    c_.digits_edit->setText(QString::fromStdString(full_code.substr(0, full_code.size() - 1)));
    // The preview is composed here, so the print handler's check of g_preview_drawn sees the state
    // left by this code and not by an earlier one.
    compose_preview();
    on_main_print_clicked();
}

void MainWindow::build_label_template() {
    const int type = c_.type_combo->currentIndex();
    const std::string digits = c_.digits_edit->text().toStdString();
    const printing::LabelSymbolSettings settings{
        .type_index = type,
        .digits = digits,
        .check_digit = symbols::check_digit_text(type, digits),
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
    // The template is written into the shared print records (label format, page setup and
    // elements) that stand apart from this window.
    printing::PrintRecords& r = printing::print_records();
    printing::build_label_template({.settings = settings, .layout = preview_}, r.g_label_format,
                                   r.g_page_setup, r.g_label_elements);
}

} // namespace generation
