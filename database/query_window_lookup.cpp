/*
 * Handles the number box's entry states and the look-up of a code. Typing clears the shown record.
 * Enter searches "data" by its code index and fills the result labels, the date, the type combo
 * and the picture. entry_ decides when the next character restarts the box: after a look-up, or
 * when a complete code of the selected type has been typed.
 */
#include "database/query_window.h"

#include "database/barcode_database.h"
#include "database/field_reading.h"
#include "database/product_picture.h"
#include "database/record_texts.h"
#include "platform/program_folder.h"
#include "symbols/symbol_type.h"

namespace database {
namespace {

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

void QueryWindow::clear_results() {
    for (QLabel* label : c_.results())
        label->clear();
}

void QueryWindow::clear_shown_record() {
    clear_results();
    // Clearing the record also forgets its picture name held in the shared state.
    context_.state.g_picture_name.clear();
    c_.no_picture_label->setText("没有图片");
    c_.no_picture_label->show();
    c_.picture_box->clear();
}

void QueryWindow::on_query_number_char_input(int character) {
    clear_shown_record();
    if (character == kEnter) {
        // Set before the search, so even a code not found is restarted by the next character.
        entry_ = NumberEntry::kLookedUp;
        look_up_number();
        return;
    }
    if (entry_ == NumberEntry::kLookedUp) {
        // A scan of any type follows a look-up without clearing the box.
        c_.number_edit->clear();
        entry_ = NumberEntry::kAfterLookUp;
        return;
    }
    // Typed without a look-up before, a complete code of the selected type is restarted.
    const int type = c_.type_combo->currentIndex();
    // Example: with a full_length of 13 and 13 characters already in the box, a 14th character
    // clears the box and starts a new code.
    if (entry_ == NumberEntry::kTyping && symbols::is_symbol_type(type) &&
        c_.number_edit->text().size() ==
            symbols::kSymbolTypes[static_cast<std::size_t>(type)].full_length)
        c_.number_edit->clear();
}

// Editing a code looked up goes on with it.
void QueryWindow::on_query_number_edit_key() {
    clear_shown_record();
    if (entry_ == NumberEntry::kLookedUp)
        entry_ = NumberEntry::kAfterLookUp;
}

// The look-up selects "data" and its index itself: the advanced-mode check leaves no database
// current.
void QueryWindow::look_up_number() {
    RecordFileEngine& engine = context_.engine;
    // If either cannot be selected the look-up shows nothing; the record was already cleared.
    if (!engine.set_current_database(kBarcodeAlias) || !engine.set_current_index(kCodeIndexName))
        return;
    engine.go_to_first();
    // The box text is searched as it stands, without trimming; no match leaves the labels empty.
    if (!engine.find_by_index(c_.number_edit->text().toStdString()))
        return;
    show_found_record();
}

void QueryWindow::show_found_record() {
    RecordFileEngine& engine = context_.engine;
    c_.product_number_label->setText(q(read_text_field(engine, kProductNumber)));
    // The stored type text must equal a combo item exactly, case included; otherwise the combo
    // keeps its selection.
    const int type = c_.type_combo->findText(q(read_text_field(engine, kSymbolTypeText)),
                                             Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (type >= 0)
        c_.type_combo->setCurrentIndex(type);
    c_.manufacturer_label->setText(q(read_text_field(engine, kManufacturerCode)));
    c_.product_name_label->setText(q(read_text_field(engine, kProductName)));
    c_.origin_label->setText(q(read_text_field(engine, kOrigin)));
    c_.grade_label->setText(q(read_text_field(engine, kGrade)));
    c_.quantity_label->setText(q(read_text_field(engine, kQuantity)));
    // clear_results leaves the date edit alone, so a date that does not parse keeps the previous
    // one shown.
    if (const auto date = date_from_text(read_text_field(engine, kEntryDate)))
        c_.entry_date_edit->setDate(QDate(date->year, date->month, date->day));
    // Prices appear only in the advanced mode; in the standard mode their labels stay cleared.
    if (context_.state.g_advanced_query) {
        const bool renminbi = read_logic_field(engine, kRenminbi);
        c_.retail_price_label->setText(
            q(with_currency_prefix(read_text_field(engine, kRetailPrice), renminbi)));
        c_.wholesale_price_label->setText(
            q(with_currency_prefix(read_text_field(engine, kWholesalePrice), renminbi)));
    }
    c_.remark_label->setText(q(read_text_field(engine, kRemark)));
    // The picture is found by the code in the box, the same text the record was found by.
    show_found_picture(c_.number_edit->text().toStdString());
}

void QueryWindow::show_found_picture(const std::string& code) {
    const auto folder = picture_folder(platform::program_folder());
    const auto name = find_product_picture(folder, code);
    // Stored even when nothing is found, so the zoom button never opens an older record's picture.
    context_.state.g_found_picture_file = name.value_or("");
    if (!name) {
        c_.no_picture_label->setText("没有图片");
        return;
    }
    c_.no_picture_label->hide();
    const QImage picture = read_picture_file(folder / *name);
    // Scaled smoothly to fit the box with its aspect ratio kept.
    c_.picture_box->setPixmap(QPixmap::fromImage(
        picture.scaled(c_.picture_box->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

} // namespace database
