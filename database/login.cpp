/*
 * Logs the user in before the barcode database work. The admin database is created on first use,
 * opened under its alias with the admin file password, and the entered password is checked. Then
 * either batch codes are added or the database window is loaded, prefilled with the main window's
 * code in that mode. The admin database is closed after the attempt, whether or not the password
 * was right.
 */
#include "database/login.h"

#include "database/admin_database.h"
#include "database/batch_add.h"
#include "database/database_window.h"
#include "database/password_hash.h"
#include "database/writable_probe.h"
#include "platform/dialogs.h"
#include "platform/program_folder.h"

#include <QString>

#include <system_error>

namespace database {
namespace {

std::string trimmed(const std::string& text) {
    return QString::fromStdString(text).trimmed().toStdString();
}

// On first use the file is made with the default passwords; true when it was made now.
bool make_admin_database_when_missing(DatabaseContext& context) {
    const auto folder = platform::program_folder();
    std::error_code error;
    // An existing file returns false at once, and so does a failed creation, so write_setup_ini
    // runs only after a new file is made.
    if (std::filesystem::exists(admin_database_file(folder), error) ||
        !create_admin_database(context.engine, folder, context.settings))
        return false;
    write_setup_ini(folder);
    return true;
}

bool password_accepted(DatabaseContext& context, bool first_login) {
    const std::string title = std::string(kPasswordTitle) + (first_login ? kFirstLoginHint : "");
    const auto entry = platform::dialogs().input_password(title);
    if (!entry)
        return false;
    // The entry is trimmed first, so surrounding spaces do not count against the password.
    if (!entered_password_matches(context.engine, kLoginPassword, trimmed(*entry))) {
        platform::dialogs().message_box("密码错误！", "Zorvik:", platform::kError);
        return false;
    }
    return true;
}

void open_by_mode(DatabaseContext& context, MainWindowLink& main_window, LoginMode mode) {
    if (mode == LoginMode::kAddBatchCodes) {
        add_checked_batch_codes_to_database(context, main_window);
        return;
    }
    DatabaseWindow* window = load_database_window(context, main_window.widget());
    // Only the prefill mode copies the main window's code and type index into a loaded window.
    if (window != nullptr && mode == LoginMode::kOpenWithMainWindowCode)
        window->prefill_code(main_window.full_code(), main_window.type_index());
}

} // namespace

void log_in_and_open_database_window(DatabaseContext& context, MainWindowLink& main_window,
                                     LoginMode mode) {
    // Prefill mode with a blank main window code returns before any file is made or opened.
    if (mode == LoginMode::kOpenWithMainWindowCode && trimmed(main_window.full_code()).empty())
        return;
    const bool first_login = make_admin_database_when_missing(context);
    RecordFileEngine& engine = context.engine;
    if (!engine.open(admin_database_file(platform::program_folder()), kAdminAlias,
                     context.settings.admin_file_password)) {
        platform::dialogs().message_box(
            open_failure_text(platform::program_folder(),
                              "管理员密码库损坏，请与Tolvane科技联系！"),
            "Zorvik:", platform::kError);
        return;
    }
    if (password_accepted(context, first_login))
        open_by_mode(context, main_window, mode);
    engine.close(kAdminAlias);
}

} // namespace database
