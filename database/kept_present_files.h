#pragma once

#include <filesystem>

namespace database {

// Puts into the staged data folder every file of the present one that the archive did not
// bring, so that what the archive lacks stays as it is. A record file comes with its
// companion and its logs, and these only with it: a log of the present file is never put
// beside a record file of the archive. Record files are copied, since checking the staged
// folder opens them; every other file is a hard link where the disk allows one. False when
// a present file cannot be placed, a file of the archive standing where its folder would be.
bool keep_present_files(const std::filesystem::path& data, const std::filesystem::path& staging);

} // namespace database
