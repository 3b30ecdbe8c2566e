#pragma once

#include <filesystem>
#include <string>

namespace database {

// True when an empty file "movaee.movae" can be written into the folder; it is deleted again.
bool is_folder_writable(const std::filesystem::path& folder);

// What a database of the data folder that did not open is reported as: every database there
// is opened for writing, so a data folder that cannot be written is named as such; else
// `otherwise`.
std::string open_failure_text(const std::filesystem::path& program_folder,
                              const std::string& otherwise);

} // namespace database
