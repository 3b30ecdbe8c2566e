#pragma once

#include "database/database_context.h"
#include "database/main_window_link.h"

namespace database {

// Adds the checked codes of the main window's batch list as records, in a freshly loaded
// database window; run by the login once the password was accepted.
void add_checked_batch_codes_to_database(DatabaseContext& context, MainWindowLink& main_window);

} // namespace database
