/*
 * Lets the administrator change the two passwords kept in the admin database file, and fills the
 * code box for a chosen symbol type. Each password handler opens that file under kAdminAlias with
 * the settings' file password and works on it through the shared engine. It closes the alias again
 * before it returns. If the open fails, the click does nothing and shows no message.
 */
#include "database/database_window.h"

#include "database/admin_database.h"
#include "platform/dialogs.h"
#include "platform/program_folder.h"
#include "symbols/symbol_type.h"

namespace database {
namespace {

// Every message of this file uses one box with the same caption; style picks between error and
// information.
void tell(const char* text, int style) {
    platform::dialogs().message_box(text, "Zorvik:", style);
}

// Leading and trailing whitespace is dropped, so a stray space around a typed password is neither
// compared nor stored.
std::string trimmed_text(const QLineEdit* edit) {
    return edit->text().trimmed().toStdString();
}

} // namespace

void DatabaseWindow::connect_admin_handlers() {
    connect(c_.change_login_button, &QPushButton::clicked, this,
            &DatabaseWindow::on_database_change_login_password_clicked);
    connect(c_.change_query_button, &QPushButton::clicked, this,
            &DatabaseWindow::on_database_change_query_password_clicked);
}

void DatabaseWindow::on_database_change_login_password_clicked() {
    RecordFileEngine& engine = context_.engine;
    if (!engine.open(admin_database_file(platform::program_folder()), kAdminAlias,
                     context_.settings.admin_file_password))
        return;
    const std::string new_password = trimmed_text(c_.new_password_edit);
    // The checks run in order and stop at the first failure: old password, then new against
    // repeat, then the write. On any failure the edits keep their text for correction.
    if (!entered_password_matches(engine, kLoginPassword, trimmed_text(c_.old_password_edit))) {
        tell("旧密码输入错误！", platform::kError);
    } else if (new_password != trimmed_text(c_.repeat_password_edit)) {
        tell("新管理员密码校验失败！", platform::kError);
    } else if (!store_password(engine, kLoginPassword, new_password)) {
        tell(kWriteFailedText, platform::kError);
    } else {
        tell("新管理员密码设置成功！请牢记！！", platform::kInformation);
        c_.old_password_edit->clear();
        c_.new_password_edit->clear();
        c_.repeat_password_edit->clear();
    }
    // Reached after every branch, so the alias is closed whether the change worked or not.
    engine.close(kAdminAlias);
}

void DatabaseWindow::on_database_change_query_password_clicked() {
    RecordFileEngine& engine = context_.engine;
    if (!engine.open(admin_database_file(platform::program_folder()), kAdminAlias,
                     context_.settings.admin_file_password))
        return;
    const bool stored =
        store_password(engine, kQueryPassword, trimmed_text(c_.query_password_edit));
    // The alias is closed before any message, so the file is not held open while the box waits.
    engine.close(kAdminAlias);
    if (!stored) {
        tell(kWriteFailedText, platform::kError);
        return;
    }
    tell("高级查询密码设定成功！", platform::kInformation);
    c_.query_password_edit->clear();
}

void DatabaseWindow::prefill_code(const std::string& code, int type_index) {
    c_.type_combo->setCurrentIndex(type_index);
    // A code that the box's length for another type would cut stays whole.
    if (symbols::is_symbol_type(type_index))
        c_.code_edit->setMaxLength(
            symbols::kSymbolTypes[static_cast<std::size_t>(type_index)].full_length);
    c_.code_edit->setText(QString::fromStdString(code));
}

} // namespace database
