#pragma once

#include "database/database_settings.h"

#include <filesystem>

namespace database {

// Every record file below the staging folder opens with the key the program uses for it:
// "data.edb" with the database password, its index and the barcode fields, "admin.edb" with
// the administrator-file password, any other with the database password. Each holds only
// what the engine creates.
bool staged_record_files_open(const std::filesystem::path& staging,
                              const std::filesystem::path& live_index_file,
                              const DatabaseSettings& settings);

} // namespace database
