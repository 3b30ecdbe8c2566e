#include "database/backup_archive.h"

#include "database/data_folder_swap.h"
#include "platform/durable_files.h"
#include "platform/owner_only_file.h"

#include <algorithm>
#include <system_error>
#include <vector>

namespace database {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPartSuffix = ".part";

// The name a backup writes its archive under until the archive is whole: a date's digits
// (year, month, day), ".Ebak", ".part".
bool is_part_name(const std::string& name) {
    const std::string tail = std::string(".Ebak") + kPartSuffix;
    if (name.size() <= tail.size() || name.compare(name.size() - tail.size(), tail.size(), tail))
        return false;
    const std::size_t digits = name.size() - tail.size();
    return digits >= 6 && digits <= 8 &&
           std::all_of(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(digits),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// Only one generator runs, so a part in the folder is what a killed backup left: one that is
// named so and is a private file of this user.
void remove_stale_parts(const fs::path& folder) {
    std::error_code error;
    std::vector<fs::path> stale;
    for (fs::directory_iterator walk(folder.empty() ? "." : folder, error), end;
         !error && walk != end; walk.increment(error))
        if (is_part_name(walk->path().filename().string()) &&
            platform::is_own_private_file(walk->path()))
            stale.push_back(walk->path());
    for (const fs::path& part : stale)
        fs::remove(part, error);
}

} // namespace

std::string backup_archive_path(const std::string& folder, const platform::CalendarDate& date) {
    std::string path = folder;
    if (path.empty() || path.back() != fs::path::preferred_separator)
        path += fs::path::preferred_separator;
    return path + std::to_string(date.year) + std::to_string(date.month) +
           std::to_string(date.day) + ".Ebak";
}

int write_backup(const ZipFacility& zip, const fs::path& program_folder, const fs::path& archive,
                 EntryRefusal* refusal) {
    fs::path partial = archive;
    partial += kPartSuffix;
    std::error_code error;
    remove_stale_parts(archive.parent_path());
    fs::remove(partial, error);
    // The restore's own rules: whatever machine restores the archive, its bound holds there.
    const auto restorable = [refusal](const std::vector<ZipEntry>& entries) {
        const EntryRefusal refused = restore_refusal(entries, kLargestRestoredData);
        if (refusal != nullptr)
            *refusal = refused;
        return refused.reason == EntryRefusal::Reason::kNone;
    };
    const int result = zip.pack(program_folder / "data", partial,
                                {archive, restore_staging_folder(program_folder)}, restorable);
    if (result == ZipFacility::kRefused)
        return result;
    if (result == ZipFacility::kDone)
        platform::rename_durably(partial, archive, error);
    if (result != ZipFacility::kDone || error) {
        fs::remove(partial, error);
        return ZipFacility::kFailed;
    }
    return result;
}

} // namespace database
