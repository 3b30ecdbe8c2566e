#pragma once

#include <filesystem>

namespace database {

// True when an empty file "movaee.movae" can be written into the folder; it is deleted again.
bool is_folder_writable(const std::filesystem::path& folder);

} // namespace database
