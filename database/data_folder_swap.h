#pragma once

#include "database/database_settings.h"

#include <filesystem>

// The data folder is replaced as a whole. The new folder is built beside it as
// "data.restoring"; once it passed every check and is on the disk, it is renamed
// "data.checked". Then "data" is renamed "data.replaced" and "data.checked" becomes "data"; the
// old folder is renamed once more, to a name of its own ("data.removed.1", ...), and removed as
// far as it can be. After an interrupted swap the data is the first of "data", "data.checked"
// and "data.replaced" whose databases open, the last two only as a folder itself, never as a
// link; the others go only once that folder is "data".

namespace database {

// Where a restore builds the complete new data folder.
std::filesystem::path restore_staging_folder(const std::filesystem::path& program_folder);

// Makes an empty staging folder once finish_interrupted_restore has run; false when what an
// earlier restore left there cannot be removed.
bool make_empty_staging_folder(const std::filesystem::path& program_folder);

// Puts the staging folder, which the restore checked, in place of "data" (in the state that
// finish_interrupted_restore left); on failure "data" is the old folder again. What no start
// could use and still stood beside "data" goes first.
bool swap_in_staged_data_folder(const std::filesystem::path& program_folder);

// Finishes a swap that was cut off after "data" had been moved aside, or undoes it, and
// removes what any interrupted restore left, so "data" is wholly the old folder or wholly the
// new one: the first folder that opens is the data. Never puts a link, a plain file or a
// folder that does not open in place of the data, and deletes no folder while none opens.
void finish_interrupted_restore(const std::filesystem::path& program_folder,
                                const DatabaseSettings& settings);

} // namespace database
