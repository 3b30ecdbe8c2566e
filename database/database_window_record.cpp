/*
 * Shows the barcode database's current record in the window's edits, with its product picture. It
 * also moves to another record when a list row is clicked or the arrow keys step the selection. A
 * row leads to its record through the code in the row's column 1, looked up in the code index.
 * show_current_record reads every field from wherever the engine stands, so a successful look-up
 * must come first. The picture is found by the record's code in the picture folder under the
 * program folder.
 */
#include "database/database_window.h"

#include "database/barcode_database.h"
#include "database/field_reading.h"
#include "database/product_picture.h"
#include "database/record_texts.h"
#include "platform/program_folder.h"

namespace database {
namespace {

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

QDate to_qdate(const platform::CalendarDate& date) {
    return QDate(date.year, date.month, date.day);
}

} // namespace

void DatabaseWindow::show_current_record() {
    RecordFileEngine& engine = context_.engine;
    // Field reads use the current database, so the barcode database is made current before any
    // read.
    engine.set_current_database(kBarcodeAlias);
    c_.product_number_edit->setText(q(read_text_field(engine, kProductNumber)));
    const std::string code = read_text_field(engine, kCode);
    c_.code_edit->setText(q(code));
    // A symbol type text that matches no entry exactly, with case, gives -1 and leaves the combo's
    // selection unchanged.
    const int type = c_.type_combo->findText(q(read_text_field(engine, kSymbolTypeText)),
                                             Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (type >= 0)
        c_.type_combo->setCurrentIndex(type);
    c_.manufacturer_edit->setText(q(read_text_field(engine, kManufacturerCode)));
    c_.product_name_edit->setText(q(read_text_field(engine, kProductName)));
    c_.origin_edit->setText(q(read_text_field(engine, kOrigin)));
    c_.grade_edit->setText(q(read_text_field(engine, kGrade)));
    c_.quantity_edit->setText(q(read_text_field(engine, kQuantity)));
    // A date text that is no date shows today, as a new record would.
    const auto date = date_from_text(read_text_field(engine, kEntryDate));
    c_.entry_date_edit->setDate(to_qdate(date.value_or(platform::today())));
    c_.retail_price_edit->setText(q(read_text_field(engine, kRetailPrice)));
    c_.wholesale_price_edit->setText(q(read_text_field(engine, kWholesalePrice)));
    // The currency is a logic field: true checks the renminbi radio and false the dollar one, so
    // exactly one of them is set.
    const bool renminbi = read_logic_field(engine, kRenminbi);
    c_.renminbi_radio->setChecked(renminbi);
    c_.dollar_radio->setChecked(!renminbi);
    c_.remark_edit->setText(q(read_text_field(engine, kRemark)));
    show_picture_of(code);
}

void DatabaseWindow::show_picture_of(const std::string& code) {
    const auto folder = picture_folder(platform::program_folder());
    const auto name = find_product_picture(folder, code);
    if (!name) {
        show_no_picture();
        return;
    }
    // The found name goes into the shared context state, and chosen_picture_ is reset here just as
    // in show_no_picture.
    context_.state.g_picture_name = *name;
    chosen_picture_.reset();
    const QImage picture = read_picture_file(folder / *name);
    c_.picture_box->setPixmap(QPixmap::fromImage(
        picture.scaled(c_.picture_box->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    // A file that holds no readable picture still names the record's picture.
    c_.no_picture_label->setVisible(picture.isNull());
}

void DatabaseWindow::show_no_picture() {
    c_.picture_box->clear();
    c_.no_picture_label->setText("没有图片");
    c_.no_picture_label->show();
    context_.state.g_picture_name.clear();
    chosen_picture_.reset();
}

// Looks the code in column 1 of the row up by index; a row that does not exist has no code.
bool DatabaseWindow::find_code_of_row(int row) {
    RecordFileEngine& engine = context_.engine;
    // Without "data" open there is nothing to find, in no other database either.
    if (!engine.set_current_database(kBarcodeAlias))
        return false;
    engine.set_current_index(kCodeIndexName);
    engine.go_to_first();
    return engine.find_by_index(c_.list->cell_text(row, 1).toStdString());
}

void DatabaseWindow::on_database_list_clicked() {
    const int selected = c_.list->current_row();
    // No selection gives -1, and a code that is not in the index leaves the shown record and the
    // status as they were.
    if (selected < 0 || !find_code_of_row(selected))
        return;
    show_current_record();
    write_count_status();
}

void DatabaseWindow::on_database_list_key_pressed(int key_code) {
    const int selected = c_.list->current_row();
    int target;
    // Up on the first row or Down on the last does nothing. Otherwise the target row is looked up
    // as a click would be, but the status is rewritten even when the look-up fails.
    if (key_code == kKeyUp && selected != 0)
        target = selected - 1;
    else if (key_code == kKeyDown && selected != c_.list->row_count() - 1)
        target = selected + 1;
    else
        return;
    if (find_code_of_row(target))
        show_current_record();
    write_count_status();
}

} // namespace database
