/*
 * Links the main window to the barcode database. It supplies the single code, its type index and
 * the batch rows through the MainWindowLink overrides, and it handles the two add-to-database
 * buttons. Both buttons refuse while a query window is open. The single add reuses an open
 * database window. The batch add first looks up the rows, unchecks those already stored and stops
 * if any were found; only then does it log in.
 */
#include "generation/main_window.h"

#include "common/open_windows.h"
#include "database/code_lookup.h"
#include "database/database_window.h"
#include "database/login.h"
#include "generation/program_globals.h"
#include "platform/dialogs.h"

namespace generation {
namespace {

void warn(const std::string& text) {
    platform::dialogs().message_box(text, "Zorvik:", platform::kWarning);
}

std::string stored_codes_message(std::size_t count) {
    return std::to_string(count) + " 个条码已经在库中存在，便于管理请不要重复添加！\r\n" +
           "系统已经取消重复的选择！";
}

} // namespace

// The full code is the typed digits followed by the text of the check digit label.
std::string MainWindow::full_code() const {
    return (c_.digits_edit->text() + c_.check_digit_label->text()).toStdString();
}

int MainWindow::type_index() const {
    return c_.type_combo->currentIndex();
}

void MainWindow::on_main_add_to_database_clicked() {
    if (common::find_open_window("QueryWindow")) {
        warn("请先关闭查询窗口！！");
        return;
    }
    // If a database window is open, it is restored, the main window is minimised, and the code is
    // prefilled there without a new login.
    if (auto* window =
            qobject_cast<database::DatabaseWindow*>(common::find_open_window("DatabaseWindow"))) {
        window->showNormal();
        showMinimized();
        window->prefill_code(full_code(), type_index());
        return;
    }
    // When no check digit is shown, nothing is added.
    if (c_.check_digit_label->text().isEmpty())
        return;
    database::DatabaseContext& context = globals().g_database;
    // The login opens only when find_code_in_database returns false.
    if (!database::find_code_in_database(context, full_code()))
        database::log_in_and_open_database_window(context, *this,
                                                  database::LoginMode::kOpenWithMainWindowCode);
}

void MainWindow::on_main_batch_add_to_database_clicked() {
    if (common::find_open_window("QueryWindow")) {
        warn("请先关闭查询窗口！！");
        return;
    }
    const std::vector<database::BatchRow> rows = batch_rows();
    // The batch add does nothing if a database window is already open or the list has no rows.
    if (common::find_open_window("DatabaseWindow") || rows.empty())
        return;
    database::DatabaseContext& context = globals().g_database;
    const database::BatchLookup lookup = database::look_up_batch_codes(context, rows);
    // stored_rows index into batch_rows, which follows the list's row order, so the same rows get
    // unchecked.
    uncheck_batch_rows(lookup.stored_rows);
    if (lookup.repeat_met)
        warn("由于编制的条码是重复的，便于管理实际只添加一条记录！");
    // Any stored row stops the add after the warning. The selection keeps those rows unchecked for
    // the next try.
    if (!lookup.stored_rows.empty()) {
        warn(stored_codes_message(lookup.stored_rows.size()));
        return;
    }
    database::log_in_and_open_database_window(context, *this, database::LoginMode::kAddBatchCodes);
}

std::vector<database::BatchRow> MainWindow::batch_rows() const {
    std::vector<database::BatchRow> rows;
    const common::RowListView* list = c_.batch_list;
    rows.reserve(static_cast<std::size_t>(list->row_count()));
    for (int i = 0; i < list->row_count(); ++i)
        rows.push_back({list->cell_text(i, 0).toStdString(), list->cell_text(i, 1).toStdString(),
                        list->is_checked(i)});
    return rows;
}

void MainWindow::uncheck_batch_rows(const std::vector<std::size_t>& rows) {
    for (const std::size_t row : rows)
        c_.batch_list->set_checked(static_cast<int>(row), false);
}

} // namespace generation
