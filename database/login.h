#pragma once

#include "database/database_context.h"
#include "database/main_window_link.h"

// The administrator login that leads from the main window into the database window.

namespace database {

enum class LoginMode : int {
    kOpenDatabaseWindow = 0,
    kOpenWithMainWindowCode = 1,
    kAddBatchCodes = 2,
};

// Creates the administrator database on first use, asks for the login password and, once it
// is accepted, opens the database window (with the main window's code in mode 1) or adds the
// checked batch codes (mode 2).
void log_in_and_open_database_window(DatabaseContext& context, MainWindowLink& main_window,
                                     LoginMode mode);

// The first-login hint follows this title; neither ever holds a password.
inline constexpr const char* kPasswordTitle = "请输入密码：";
inline constexpr const char* kFirstLoginHint = "（现在使用的是默认登陆密码，登陆后请立即修改！）";

} // namespace database
