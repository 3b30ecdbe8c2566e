/*
 * Adds, modifies and deletes barcode records from the window's form and keeps the product picture
 * files in the picture folder in step with them. record_from_form turns the form into one value
 * per field in field order. Add and modify write that through the shared engine and refill the
 * list row from the engine's current record. Choosing a picture copies it under the code and sets
 * context_.state.g_picture_name, which the next record_from_form stores. chosen_picture_ keeps
 * that copy's name and extension, so an add under a changed code can copy it again.
 */
#include "database/database_window.h"

#include "database/barcode_database.h"
#include "database/field_reading.h"
#include "database/product_picture.h"
#include "database/record_search.h"
#include "database/record_texts.h"
#include "platform/dialogs.h"
#include "platform/program_folder.h"
#include "symbols/check_digit.h"

#include <system_error>

namespace database {
namespace {

namespace fs = std::filesystem;

// Returns the button pressed, so confirmed can test for OK.
int tell(const std::string& text, int style) {
    return platform::dialogs().message_box(text, "Zorvik:", style);
}

bool confirmed(const char* question) {
    return tell(question, platform::kOkCancelQuestion) == platform::kOk;
}

std::string text_of(const QLineEdit* edit) {
    return edit->text().toStdString();
}

} // namespace

void DatabaseWindow::connect_editing_handlers() {
    connect(c_.add_button, &QPushButton::clicked, this, &DatabaseWindow::on_database_add_clicked);
    connect(c_.modify_button, &QPushButton::clicked, this,
            &DatabaseWindow::on_database_modify_clicked);
    connect(c_.delete_button, &QPushButton::clicked, this,
            &DatabaseWindow::on_database_delete_clicked);
    connect(c_.set_picture_button, &QPushButton::clicked, this,
            &DatabaseWindow::on_database_set_picture_clicked);
}

std::string DatabaseWindow::entry_date_text() const {
    const QDate date = c_.entry_date_edit->date();
    return date_only_text({date.year(), date.month(), date.day(), 0});
}

// Index p-1 holds field p, which the modify loop and the kPictureName replacement in add rely on;
// the last value is a bool, true for renminbi.
std::vector<FieldValue> DatabaseWindow::record_from_form() const {
    return {text_of(c_.product_number_edit),
            text_of(c_.code_edit),
            c_.type_combo->currentText().toStdString(),
            text_of(c_.manufacturer_edit),
            text_of(c_.product_name_edit),
            text_of(c_.origin_edit),
            text_of(c_.grade_edit),
            text_of(c_.quantity_edit),
            entry_date_text(),
            text_of(c_.retail_price_edit),
            text_of(c_.wholesale_price_edit),
            text_of(c_.remark_edit),
            context_.state.g_picture_name,
            c_.renminbi_radio->isChecked()};
}

// The question is shown only when the code fails the check for the selected type; any answer but
// OK rejects the code.
bool DatabaseWindow::code_accepted(const char* question) const {
    return symbols::validate_code_for_type(text_of(c_.code_edit),
                                           c_.type_combo->currentText().toStdString()) ||
           confirmed(question);
}

void DatabaseWindow::on_database_add_clicked() {
    if (c_.code_edit->text().remove(' ').isEmpty()) {
        tell("条码号码不得为空！", platform::kWarning);
        return;
    }
    if (!code_accepted("此号码不是标准商品条形码，您确认要添加吗？！"))
        return;
    RecordFileEngine& engine = context_.engine;
    const std::string trimmed = c_.code_edit->text().trimmed().toStdString();
    if (!engine.set_current_database(kBarcodeAlias))
        return;
    // The lookup starts from the first record on the code index, so any record holding the same
    // trimmed code is found.
    engine.go_to_first();
    engine.set_current_index(kCodeIndexName);
    if (engine.find_by_index(trimmed)) {
        tell(trimmed + "条码已经存在，便于管理不要重复添加！", platform::kWarning);
        return;
    }
    std::vector<FieldValue> record = record_from_form();
    // The picture field is replaced because the form's name may belong to a picture chosen under
    // another code.
    record[kPictureName - 1] = picture_of_added_record();
    if (!engine.add_record(record)) {
        tell(kWriteFailedText, platform::kError);
        return;
    }
    c_.code_edit->clear();
    show_no_picture();
    write_count_status();
    c_.list->append_row({});
    const int row = c_.list->row_count() - 1;
    fill_database_list_row(row);
    select_list_row(row);
}

void DatabaseWindow::on_database_modify_clicked() {
    const int selected = c_.list->current_row();
    if (selected < 0) {
        tell("请选择要修改的项目资料！", platform::kWarning);
        return;
    }
    if (!find_code_of_row(selected))
        return;
    if (c_.code_edit->text().trimmed().isEmpty()) {
        tell("条码不能修改为空号码？！", platform::kWarning);
        return;
    }
    if (!code_accepted("此号码不是标准商品条形码，您确认要修改吗？！"))
        return;
    RecordFileEngine& engine = context_.engine;
    // Read before modify overwrites the code, so the picture of the former code can still be found
    // afterwards.
    const std::string stored_code = read_text_field(engine, kCode);
    std::map<int, FieldValue> fields;
    const std::vector<FieldValue> form = record_from_form();
    // Every field from 1 to kBarcodeFieldCount is taken from the form, so that count must not
    // exceed the fourteen values record_from_form returns.
    for (int p = 1; p <= kBarcodeFieldCount; ++p)
        fields.emplace(p, form[static_cast<std::size_t>(p) - 1]);
    if (!engine.modify(fields)) {
        tell(kWriteFailedText, platform::kError);
        return;
    }
    // A record stored without picture name gives up the picture of its former code.
    if (context_.state.g_picture_name.empty())
        remove_picture_of(stored_code);
    fill_database_list_row(selected);
    set_status("★条码 " + text_of(c_.code_edit) + " 对应的资料修改成功！！");
    c_.list->setFocus();
}

void DatabaseWindow::on_database_delete_clicked() {
    const int selected = c_.list->current_row();
    if (selected < 0 || !confirmed("您确认要删除该记录吗？！") || !find_code_of_row(selected))
        return;
    RecordFileEngine& engine = context_.engine;
    // Code and picture name are read here because the record is gone after the purge.
    const std::string code = read_text_field(engine, kCode);
    const std::string picture = read_text_field(engine, kPictureName);
    if (!engine.delete_and_purge()) {
        tell(kWriteFailedText, platform::kError);
        return;
    }
    c_.list->remove_row(selected);
    write_count_status();
    for (QLineEdit* edit : {c_.product_number_edit, c_.code_edit, c_.manufacturer_edit,
                            c_.product_name_edit, c_.origin_edit, c_.grade_edit, c_.quantity_edit,
                            c_.retail_price_edit, c_.wholesale_price_edit, c_.remark_edit})
        edit->clear();
    show_no_picture();
    // Another product's picture, or one that another record names, stays.
    if (is_picture_of_code(picture, code) && !picture_named_by_a_record(picture))
        remove_named_picture(picture);
}

void DatabaseWindow::on_database_set_picture_clicked() {
    const QString code = c_.code_edit->text();
    // The code becomes a file name in the picture folder: it may not lead out of it.
    if (!is_plain_file_name(code.trimmed().toStdString())) {
        tell("请先输入条码数字后再指定图片！", platform::kWarning);
        return;
    }
    const auto chosen = platform::dialogs().open_file({});
    if (!chosen)
        return;
    const fs::path source = fs::path(*chosen);
    const std::string extension = picture_extension(source);
    // The name is set even if the copy below fails.
    context_.state.g_picture_name = code.toStdString() + extension;
    chosen_picture_ = ChosenPicture{context_.state.g_picture_name, extension};
    const fs::path target =
        picture_folder(platform::program_folder()) / context_.state.g_picture_name;
    std::error_code error;
    // When source and target are already the same file, nothing is copied; if either is missing,
    // equivalent reports false through error and the copy is tried.
    const bool copied = fs::equivalent(source, target, error) || copy_picture_file(source, target);
    c_.no_picture_label->hide();
    const QImage picture = copied ? read_picture_file(target) : QImage();
    if (picture.isNull())
        c_.picture_box->clear();
    else
        c_.picture_box->setPixmap(QPixmap::fromImage(
            picture.scaled(c_.picture_box->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// Gives the picture name to store with a new record. If the code is unchanged since the picture
// was chosen, the existing copy is used. Otherwise the copy is duplicated under the current code:
// 123.jpg chosen under code 123 becomes 456.jpg when the code is now 456. An empty name means no
// picture.
std::string DatabaseWindow::picture_of_added_record() const {
    if (!chosen_picture_)
        return {};
    const std::string name = text_of(c_.code_edit) + chosen_picture_->extension;
    if (name == chosen_picture_->file_name)
        return name;
    if (!is_plain_file_name(name))
        return {};
    const fs::path folder = picture_folder(platform::program_folder());
    return copy_picture_file(folder / chosen_picture_->file_name, folder / name) ? name
                                                                                 : std::string();
}

// Moves the engine to the barcode database's first record and searches from there, so the current
// record changes.
bool DatabaseWindow::picture_named_by_a_record(const std::string& name) {
    RecordFileEngine& engine = context_.engine;
    const std::string& field = barcode_fields()[kPictureName - 1].name;
    return engine.set_current_database(kBarcodeAlias) && engine.go_to_first() &&
           engine.find(field_equals_search_text(field, name, false));
}

void DatabaseWindow::remove_picture_of(const std::string& code) {
    const fs::path folder = picture_folder(platform::program_folder());
    if (const auto name = find_product_picture(folder, code)) {
        std::error_code ignored;
        fs::remove(folder / *name, ignored);
    }
}

// Only a plain name of a file in the picture folder is removed: the stored name may come from
// a restored archive.
void DatabaseWindow::remove_named_picture(const std::string& name) {
    if (!is_plain_file_name(name))
        return;
    const fs::path file = picture_folder(platform::program_folder()) / name;
    std::error_code ignored;
    // symlink_status looks at the link itself, so a symbolic link or a directory under that name
    // is left in place.
    if (fs::is_regular_file(fs::symlink_status(file, ignored)))
        fs::remove(file, ignored);
}

} // namespace database
