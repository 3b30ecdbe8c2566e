#pragma once

#include "database/database_context.h"
#include "database/main_window_link.h"

#include <cstddef>
#include <string>
#include <vector>

// The main window's look-ups of codes before the login. Each opens "data" for the time of the
// look-up, so none runs while a database or query window keeps it open.

namespace database {

// True when the code is stored; the user has been told so.
bool find_code_in_database(DatabaseContext& context, const std::string& code);

struct BatchLookup {
    // Checked rows whose code is stored, or held by an earlier checked row: the batch add
    // would store it twice.
    std::vector<std::size_t> stored_rows;
    // A checked row holds the code of the row below it; the look-ups ended there.
    bool repeat_met = false;
};

// Looks the checked rows up, top to bottom, until a checked row meets its own code in the row
// below.
BatchLookup look_up_batch_codes(DatabaseContext& context, const std::vector<BatchRow>& rows);

} // namespace database
