#pragma once

#include <filesystem>

// The data folder is replaced as a whole. The new folder is built and checked beside it as
// "data.restoring"; then "data" is renamed to "data.replaced" and the new folder to "data",
// and the old one is removed. The folder names alone tell how far an interrupted swap came.

namespace database {

// Where a restore builds the complete new data folder.
std::filesystem::path restore_staging_folder(const std::filesystem::path& program_folder);

// Puts the staging folder in place of "data"; on failure "data" is the old folder again.
bool swap_in_staged_data_folder(const std::filesystem::path& program_folder);

// Finishes a swap that was cut off after "data" had been moved aside, and removes what any
// interrupted restore left, so "data" is wholly the old folder or wholly the new one.
void finish_interrupted_restore(const std::filesystem::path& program_folder);

} // namespace database
