#pragma once

#include <string>
#include <string_view>

// Staging folders, ".wendrel-XXXXXX" inside an installation folder: the payload waits there
// for its move into place. Earlier versions of the installer kept the journal of the move in
// the folder itself ("journal"); such folders, left by a killed process, are still settled.

namespace installer {

// The names of staging folders begin so; no package file or folder may take such a name.
constexpr char kStagingPrefix[] = ".wendrel-";

// The prefix and six letters or digits.
bool is_staging_name(std::string_view name);

// Finds the staging folders that earlier versions left in `dir` (ending in "/") with their
// journal, whose process is gone, completes or undoes their moves and removes them. Nothing
// that lacks the name pattern and the journal is touched, but for a folder of the pattern left
// empty, or holding only the start of a journal, by a process killed while it made or removed
// it.
void recover_stale_staging_folders(const std::string& dir);

} // namespace installer
