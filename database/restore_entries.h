#pragma once

#include "database/zip_facility.h"

#include <cstdint>
#include <filesystem>
#include <string>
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

// Why a restore refuses the entries of an archive.
struct EntryRefusal {
    enum class Reason { kNone, kName, kTooLarge };
    Reason reason = Reason::kNone;
    std::string name;        // the entry refused for its name or its kind
    std::uint64_t total = 0; // the declared sizes added up, when they are too many bytes
};

// A restore takes entries whose names are safe relative paths, no component of them the name
// of a record file's log, no name twice and none a symbolic link, and whose declared sizes add
// up to no more than `room`. The backup holds its archives to the same rules.
EntryRefusal restore_refusal(const std::vector<ZipEntry>& entries, std::uint64_t room);

} // namespace database
