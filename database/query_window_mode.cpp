/*
 * Switches the query window between the standard and the advanced mode. The advanced mode needs
 * the administrator database to exist and open, and the query password stored there to be entered.
 * "admin" is opened only for that check and closed again. Any failure or refusal returns the combo
 * and the state to the standard mode.
 */
#include "database/admin_database.h"
#include "database/login.h"
#include "database/query_window.h"
#include "database/writable_probe.h"
#include "platform/dialogs.h"
#include "platform/program_folder.h"

#include <system_error>

namespace database {
namespace {

// Says that the default is in force; never the password itself.
constexpr const char* kDefaultPasswordHint = "（默认查询密码仍在使用，请管理员尽快修改！）";

void tell_error(const std::string& text) {
    platform::dialogs().message_box(text, "Zorvik:", platform::kError);
}

} // namespace

void QueryWindow::on_query_mode_selected() {
    clear_results();
    c_.number_edit->clear();
    // Both modes clear the results and the box first; a text matching neither mode changes nothing
    // more.
    if (c_.mode_combo->currentText() == "标准查询") {
        context_.state.g_advanced_query = false;
        return;
    }
    if (c_.mode_combo->currentText() != "高级查询")
        return;
    const auto admin_file = admin_database_file(platform::program_folder());
    std::error_code error;
    // No administrator has logged in yet: back to the standard mode without a word.
    if (!std::filesystem::exists(admin_file, error)) {
        fall_back_to_standard_mode();
        return;
    }
    RecordFileEngine& engine = context_.engine;
    if (!engine.open(admin_file, kAdminAlias, context_.settings.admin_file_password)) {
        tell_error(
            open_failure_text(platform::program_folder(), "管理员密码库损坏，请与软件作者联系！"));
        fall_back_to_standard_mode();
        return;
    }
    const bool accepted = query_password_accepted();
    // Closed whatever the answer, so no database is left current; look_up_number selects "data"
    // again itself.
    engine.close(kAdminAlias);
    if (accepted)
        context_.state.g_advanced_query = true;
    else
        fall_back_to_standard_mode();
}

// With "admin" open: asks for the query password; a wrong one is reported.
bool QueryWindow::query_password_accepted() {
    RecordFileEngine& engine = context_.engine;
    // Checks whether the stored query password still matches the default, only to choose the hint.
    const bool default_in_force =
        entered_password_matches(engine, kQueryPassword, context_.settings.default_query_password);
    const auto entry = platform::dialogs().input_password(
        std::string(kPasswordTitle) + (default_in_force ? kDefaultPasswordHint : ""));
    // A cancelled dialog refuses quietly, without the error message.
    if (!entry)
        return false;
    // Surrounding whitespace is trimmed before the comparison, so " abc " is checked as "abc".
    const std::string trimmed = QString::fromStdString(*entry).trimmed().toStdString();
    if (entered_password_matches(engine, kQueryPassword, trimmed))
        return true;
    tell_error("密码错误！");
    return false;
}

void QueryWindow::fall_back_to_standard_mode() {
    // setCurrentIndex does not emit activated, so this does not re-enter on_query_mode_selected.
    c_.mode_combo->setCurrentIndex(0);
    context_.state.g_advanced_query = false;
}

} // namespace database
