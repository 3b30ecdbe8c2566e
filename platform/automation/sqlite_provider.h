#pragma once

#include "platform/automation/provider.h"

namespace automation {

// The SQLite provider for the SQLite ODBC connection strings: the "Database" file through
// SQLCipher, keyed when "PWD" is not empty. Null for any other string.
std::unique_ptr<Provider> open_sqlite_provider(const std::string& connection_string);

} // namespace automation
