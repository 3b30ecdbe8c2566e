#include "database/restore_entries.h"

#include "database/record_file.h"

#include <algorithm>
#include <limits>
#include <set>
#include <string>
#include <system_error>

namespace database {
namespace {

namespace fs = std::filesystem;

// A log's name anywhere in the path: the engine would take "data.edb-wal/x" for the folder
// of a log, and the archive of this system never holds one.
bool names_a_log(const fs::path& name) {
    return std::any_of(name.begin(), name.end(),
                       [](const fs::path& part) { return is_record_log_name(part.string()); });
}

// "pic/" and "pic", "pic/./a" and "pic/a" name the same place.
std::string place_of(const std::string& name) {
    std::string place = fs::path(name).lexically_normal().generic_string();
    while (!place.empty() && place.back() == '/')
        place.pop_back();
    return place;
}

} // namespace

std::uint64_t restore_room(const fs::path& program_folder) {
    std::error_code error;
    const fs::space_info space = fs::space(program_folder, error);
    if (error)
        return 0;
    const std::uint64_t free =
        space.available > kFreeSpaceMargin ? space.available - kFreeSpaceMargin : 0;
    return std::min(free, kLargestRestoredData);
}

EntryRefusal restore_refusal(const std::vector<ZipEntry>& entries, std::uint64_t room) {
    std::set<std::string> places;
    std::uint64_t total = 0;
    for (const ZipEntry& entry : entries) {
        if (!is_safe_entry_name(entry.name) || entry.symlink || names_a_log(entry.name) ||
            !places.insert(place_of(entry.name)).second)
            return {EntryRefusal::Reason::kName, entry.name, 0};
        // An archive may declare sizes whose sum overflows: it stops at the largest number.
        const std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
        total = entry.size > most - total ? most : total + entry.size;
    }
    if (total > room)
        return {EntryRefusal::Reason::kTooLarge, {}, total};
    return {};
}

} // namespace database
