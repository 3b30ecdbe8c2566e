#pragma once

#include "database/restore_entries.h"
#include "database/zip_facility.h"
#include "platform/clock.h"

#include <filesystem>
#include <string>

// Backups of the data folder: one ZIP archive per day, named by the date.

namespace database {

// The folder, a separator when it does not end with one, then year, month and day without
// leading zeros run together, then ".Ebak": 5 January 2014 gives "201415.Ebak".
std::string backup_archive_path(const std::string& folder, const platform::CalendarDate& date);

// Packs the data folder under a temporary name beside the archive and renames it over the
// archive only when it is whole, so a failed backup leaves an earlier archive of that name.
// The archive itself and the staging folder are never packed. The facility's result:
// kRefused, before anything is written, for an archive that a restore would refuse by its
// rules for entries and its bound on their size, and then `refusal` tells why.
int write_backup(const ZipFacility& zip, const std::filesystem::path& program_folder,
                 const std::filesystem::path& archive, EntryRefusal* refusal = nullptr);

} // namespace database
