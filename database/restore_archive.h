#pragma once

#include "database/database_settings.h"
#include "database/zip_facility.h"

#include <filesystem>

// Restoring the data folder from a backup archive. The complete new data folder is built
// beside "data": the archive's entries, when every one is acceptable, and the present files
// the archive lacks. Only when that folder is one the program can use does it replace "data"
// as a whole, so "data" is wholly old or wholly new after a success, a failure or a kill.

namespace database {

// The facility's result: kDone when the new data folder is in place.
int restore_backup(const ZipFacility& zip, const std::filesystem::path& program_folder,
                   const std::filesystem::path& archive, const DatabaseSettings& settings);

} // namespace database
