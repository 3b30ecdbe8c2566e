#pragma once

#include <filesystem>

namespace platform {

// Makes the file readable and writable by its owner only (0600), creating it empty when it is
// missing; what it holds stays. A file created so is never readable by others, not even while
// it is written afterwards. False when the file cannot be made or changed.
bool make_owner_only_file(const std::filesystem::path& file);

// A regular file, not a link, of this user that only the user may read or write: one that
// make_owner_only_file made, as far as can be told.
bool is_own_private_file(const std::filesystem::path& file);

} // namespace platform
