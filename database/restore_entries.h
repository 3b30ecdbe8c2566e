#pragma once

#include "database/zip_facility.h"

#include <cstdint>
#include <filesystem>
#include <vector>

// What a restore accepts of an archive's directory before it unpacks anything.

namespace database {

// The most that a restore unpacks: well above any real data folder (records, index and
// pictures of a business's whole range), far below what fills a disk by accident.
inline constexpr std::uint64_t kLargestRestoredData = std::uint64_t{8} << 30;
// Left free on the disk after a restore, for the databases to grow and the copies of the
// present record files that the new folder keeps.
inline constexpr std::uint64_t kFreeSpaceMargin = std::uint64_t{64} << 20;

// The bytes a restore below the program folder may unpack: the limit, or the disk's free
// space less the margin when that is less.
std::uint64_t restore_room(const std::filesystem::path& program_folder);

// Every name is a safe relative path, no component of it is the name of a record file's log,
// no name comes twice, none is a symbolic link, and the declared sizes add up to no more
// than `room`.
bool acceptable_restore_entries(const std::vector<ZipEntry>& entries, std::uint64_t room);

} // namespace database
