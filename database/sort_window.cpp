/*
 * Offers the barcode database's fields and a direction, then sorts the database by the chosen
 * field. The form is loaded from a form file and its controls are looked up by name.
 * on_sort_window_created fills the field list. OK passes the choice, with the context's password
 * and index files, to sort_barcode_database, then closes the window and has the database window
 * reload.
 */
#include "database/sort_window.h"

#include "common/form_loader.h"
#include "database/barcode_database.h"
#include "database/database_window.h"
#include "database/sort_replacement.h"
#include "platform/dialogs.h"
#include "platform/program_folder.h"

namespace database {

SortWindow::SortWindow(DatabaseContext& context, DatabaseWindow& owner)
    : QWidget(&owner, Qt::Window), context_(context), owner_(owner),
      form_(common::load_form("sort_window", this)),
      field_combo_(common::find_control<QComboBox>(form_, "组合框1")),
      ascending_radio_(common::find_control<QRadioButton>(form_, "单选框1")),
      descending_radio_(common::find_control<QRadioButton>(form_, "单选框2")),
      ok_button_(common::find_control<QPushButton>(form_, "按钮1")),
      cancel_button_(common::find_control<QPushButton>(form_, "按钮2")) {
    setObjectName("SortWindow");
    // Closing the window also deletes it, which is why on_sort_ok_clicked reads nothing of its own
    // after close().
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(form_->windowTitle());
    setFixedSize(form_->size());
    connect(ok_button_, &QPushButton::clicked, this, &SortWindow::on_sort_ok_clicked);
    connect(cancel_button_, &QPushButton::clicked, this, &SortWindow::on_sort_cancel_clicked);
}

void SortWindow::on_sort_window_created() {
    RecordFileEngine& engine = context_.engine;
    engine.set_current_database(kBarcodeAlias);
    // The engine numbers fields from 1. A missing name becomes an empty entry, so combo position i
    // stays field i+1.
    for (int p = 1; p <= engine.field_count(); ++p)
        field_combo_->addItem(QString::fromStdString(engine.field_name(p).value_or("")));
    // No field is preselected. OK without a choice sends an empty field name, which yields
    // kNoField and no message box.
    field_combo_->setCurrentIndex(-1);
}

void SortWindow::on_sort_cancel_clicked() {
    close();
}

void SortWindow::on_sort_ok_clicked() {
    const std::string field =
        field_combo_->currentIndex() >= 0 ? field_combo_->currentText().toStdString() : "";
    const SortOutcome outcome =
        sort_barcode_database(context_.engine, platform::program_folder(),
                              {field, ascending_radio_->isChecked(),
                               context_.settings.database_password, context_.state.g_index_files});
    // Only kFailed is reported. kNoField and kSorted close the window without a message.
    if (outcome == SortOutcome::kFailed)
        platform::dialogs().message_box("条码库文件写入失败，资料没有保存！",
                                        "Zorvik:", platform::kError);
    // The owner reference is copied before close(), because the window deletes itself on close and
    // its members are not read afterwards.
    DatabaseWindow& owner = owner_;
    close();
    owner.on_database_reload_selected();
}

} // namespace database
