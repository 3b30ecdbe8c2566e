/*
 * Searches the barcode database from the window. Field buttons copy the records whose field
 * matches the edit's text into a temporary result file, then open it under the alias "temp", list
 * it, close it and delete it. The code edit finds one record through the code index, or by record
 * number on Enter. A found record is selected in the list and shown through show_found_record.
 */
#include "database/database_window.h"

#include "database/barcode_database.h"
#include "database/field_reading.h"
#include "database/record_search.h"
#include "database/record_texts.h"
#include "platform/dialogs.h"
#include "platform/program_folder.h"

#include <system_error>

namespace database {
namespace {

namespace fs = std::filesystem;

constexpr const char* kResultAlias = "temp";
// The character code of Enter (carriage return), passed to the key and character handlers as if it
// had been typed.
constexpr int kEnter = 13;

std::string trimmed_text(const QLineEdit* edit) {
    return edit->text().trimmed().toStdString();
}

} // namespace

void DatabaseWindow::connect_search_handlers() {
    const auto on_click = [this](QPushButton* button, void (DatabaseWindow::*handler)()) {
        connect(button, &QPushButton::clicked, this, handler);
    };
    on_click(c_.search_product_number_button,
             &DatabaseWindow::on_database_search_product_number_clicked);
    on_click(c_.search_product_name_button,
             &DatabaseWindow::on_database_search_product_name_clicked);
    on_click(c_.search_origin_button, &DatabaseWindow::on_database_search_origin_clicked);
    on_click(c_.search_grade_button, &DatabaseWindow::on_database_search_grade_clicked);
    on_click(c_.search_quantity_button, &DatabaseWindow::on_database_search_quantity_clicked);
    on_click(c_.search_entry_date_button, &DatabaseWindow::on_database_search_entry_date_clicked);
    on_click(c_.search_retail_price_button,
             &DatabaseWindow::on_database_search_retail_price_clicked);
    on_click(c_.search_missing_price_button,
             &DatabaseWindow::on_database_search_missing_price_clicked);
    on_click(c_.find_number_button, &DatabaseWindow::on_database_find_number_clicked);
    // Enter runs the index look-up (key down) and then the scan (character typed).
    connect(c_.code_edit, &QLineEdit::returnPressed, this, [this] {
        // When the index look-up finds nothing it warns first, and the record-number search still
        // runs after the warning.
        on_database_number_key_pressed(kEnter);
        on_database_number_char_input(kEnter);
    });
}

void DatabaseWindow::search_records_by_field(const std::string& field_name,
                                             const std::string& search_text) {
    RecordFileEngine& engine = context_.engine;
    // Without the barcode database open, no search runs and nothing is shown.
    if (!engine.set_current_database(kBarcodeAlias))
        return;
    engine.go_to_first();
    const fs::path results = query_result_file(platform::program_folder());
    // The condition is built from the field name, the search text and the fuzzy-search box; a
    // failed copy returns at once with no message.
    if (!engine.copy_records(results, field_equals_search_text(field_name, search_text,
                                                               c_.fuzzy_search_check->isChecked())))
        return;
    if (engine.open(results, kResultAlias, context_.settings.database_password)) {
        // An empty result means either no match or an empty search text, hence the one combined
        // warning. Otherwise the list is refilled as search results while the result file is still
        // open, before it is closed.
        if (engine.record_count() == 0)
            platform::dialogs().message_box("库里面没有该记录或没有输入查找条件！",
                                            "Zorvik:", platform::kWarning);
        else
            load_database_list(ListLoad::kSearchResults);
        engine.close(kResultAlias);
    }
    // The result file is removed after every search that got past the copy, whether or not it
    // opened.
    remove_record_file(results);
}

void DatabaseWindow::on_database_search_product_number_clicked() {
    search_records_by_field("产品编号", trimmed_text(c_.product_number_edit));
}
void DatabaseWindow::on_database_search_product_name_clicked() {
    search_records_by_field("产品名称", trimmed_text(c_.product_name_edit));
}
void DatabaseWindow::on_database_search_origin_clicked() {
    search_records_by_field("产品产地", trimmed_text(c_.origin_edit));
}
void DatabaseWindow::on_database_search_grade_clicked() {
    search_records_by_field("等级", trimmed_text(c_.grade_edit));
}
void DatabaseWindow::on_database_search_quantity_clicked() {
    search_records_by_field("数量", trimmed_text(c_.quantity_edit));
}
void DatabaseWindow::on_database_search_entry_date_clicked() {
    search_records_by_field("进库日期", entry_date_text());
}
void DatabaseWindow::on_database_search_retail_price_clicked() {
    search_records_by_field("零售价格", c_.retail_price_edit->text().toStdString());
}
void DatabaseWindow::on_database_search_missing_price_clicked() {
    // Searches the retail price field with an empty text, while the button above passes the edit's
    // text untrimmed.
    search_records_by_field("零售价格", std::string());
}

void DatabaseWindow::on_database_find_number_clicked() {
    RecordFileEngine& engine = context_.engine;
    // The chain stops at the first step that fails, and any failure, from a closed database to an
    // unknown code, gives the same warning.
    const bool found = engine.set_current_database(kBarcodeAlias) &&
                       engine.set_current_index(kCodeIndexName) && engine.go_to_first() &&
                       engine.find_by_index(c_.code_edit->text().toStdString());
    if (!found) {
        platform::dialogs().message_box("没有查找到符合条件的记录！",
                                        "Zorvik:", platform::kWarning);
        return;
    }
    show_found_record();
}

void DatabaseWindow::on_database_number_key_pressed(int key_code) {
    if (key_code == kEnter)
        on_database_find_number_clicked();
}

void DatabaseWindow::on_database_number_char_input(int character) {
    if (character != kEnter)
        return;
    RecordFileEngine& engine = context_.engine;
    if (engine.set_current_database(kBarcodeAlias) && engine.go_to_first() &&
        engine.find(record_number_equals_box(c_.code_edit->text().toStdString())))
        show_found_record();
}

// After a field search the list holds only the results, so the row at the record's position
// may show another code: then the row that shows this code is selected, or none.
void DatabaseWindow::show_found_record() {
    RecordFileEngine& engine = context_.engine;
    const QString code = QString::fromStdString(read_text_field(engine, kCode));
    // record_number counts from 1, so record 5 stands at row 4 when the list holds every record in
    // order.
    const int at_position = engine.record_number() - 1;
    int row = -1;
    // If that row exists and shows the same code it is taken. Otherwise the rows are scanned from
    // the top, the first row with the code wins, and -1 remains when none has it. With 3 result
    // rows and record 5, position 4 is past the end, so the scan decides.
    if (at_position < c_.list->row_count() && c_.list->cell_text(at_position, 1) == code)
        row = at_position;
    else
        for (int r = 0; r < c_.list->row_count() && row < 0; ++r)
            if (c_.list->cell_text(r, 1) == code)
                row = r;
    select_list_row(row);
    show_current_record();
}

} // namespace database
