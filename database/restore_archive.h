#pragma once

#include "database/database_settings.h"
#include "database/zip_facility.h"

#include <filesystem>

// Restoring the data folder from a backup archive. Nothing of "data" changes unless every
// entry is a safe relative name, the archive unpacks whole into the staging folder and every
// staged record file opens as the program will open it; then each staged file is renamed
// into place, so every file of "data" is old or new, and whole, at every moment.

namespace database {

// The facility's result: kDone when the archive's files are in place.
int restore_backup(const ZipFacility& zip, const std::filesystem::path& program_folder,
                   const std::filesystem::path& archive, const DatabaseSettings& settings);

} // namespace database
