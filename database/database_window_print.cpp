/*
 * Wires the two print buttons and handles them. The code button checks that a code is entered and
 * printable for the chosen symbol type, then hands it to the main window to print labels. The
 * report button opens report settings for the rows in the list, with the page header from the
 * settings and today's date.
 */
#include "database/database_window.h"

#include "database/record_texts.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "printing/printable_codes.h"
#include "printing/report_settings_window.h"

namespace database {

void DatabaseWindow::connect_print_handlers() {
    connect(c_.print_code_button, &QPushButton::clicked, this,
            &DatabaseWindow::on_database_print_code_clicked);
    connect(c_.print_report_button, &QPushButton::clicked, this,
            &DatabaseWindow::on_database_print_report_clicked);
}

void DatabaseWindow::on_database_print_code_clicked() {
    const std::string code = c_.code_edit->text().toStdString();
    // The check uses the trimmed text, so a code of only spaces counts as empty, while the
    // untrimmed text is what gets printed.
    if (c_.code_edit->text().trimmed().isEmpty()) {
        platform::dialogs().message_box("请选择要打印的条码!", "Zorvik:", platform::kWarning);
        return;
    }
    if (!printing::code_prints_or_tell(code, c_.type_combo->currentText().toStdString()))
        return;
    // The main window implements the link; without one there is nothing to print on.
    if (auto* link = dynamic_cast<MainWindowLink*>(main_window_.data()))
        link->print_code_labels(code);
}

void DatabaseWindow::on_database_print_report_clicked() {
    if (c_.list->row_count() == 0) {
        platform::dialogs().message_box("没有要打印的报表记录！", "Zorvik:", platform::kWarning);
        return;
    }
    printing::open_report_settings_for_list(this, c_.list, "", context_.settings.report_page_header,
                                            date_only_text(platform::today()), "");
}

} // namespace database
