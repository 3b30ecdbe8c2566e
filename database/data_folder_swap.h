#pragma once

#include <filesystem>

// The data folder is replaced as a whole. The new folder is built beside it as
// "data.restoring"; once it passed every check and is on the disk, it is renamed
// "data.checked". Then "data" is renamed "data.replaced" and "data.checked" becomes "data"; the
// old folder is renamed once more, to a name of its own ("data.removed.1", ...), and removed as
// far as it can be. The folder names alone tell how far an interrupted swap came: a missing
// "data" is taken from "data.checked", else from "data.replaced", and only from a folder
// itself, never from a link or a plain file.

namespace database {

// Where a restore builds the complete new data folder.
std::filesystem::path restore_staging_folder(const std::filesystem::path& program_folder);

// Makes an empty staging folder once finish_interrupted_restore has run; false when what an
// earlier restore left there or beside "data" cannot be removed.
bool make_empty_staging_folder(const std::filesystem::path& program_folder);

// Puts the staging folder, which the restore checked, in place of "data" (in the state that
// make_empty_staging_folder found); on failure "data" is the old folder again.
bool swap_in_staged_data_folder(const std::filesystem::path& program_folder);

// Finishes a swap that was cut off after "data" had been moved aside, or undoes it, and
// removes what any interrupted restore left, so "data" is wholly the old folder or wholly the
// new one. Never puts a link or a plain file in place of the data.
void finish_interrupted_restore(const std::filesystem::path& program_folder);

} // namespace database
