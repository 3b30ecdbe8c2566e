#include "database/restore_archive.h"

#include "database/backup_archive.h"
#include "database/barcode_database.h"
#include "database/record_file.h"
#include "database/staged_record_files.h"

#include <system_error>
#include <vector>

namespace database {
namespace {

namespace fs = std::filesystem;

bool acceptable_entries(const fs::path& archive) {
    const auto entries = ZipFacility::read_directory(archive);
    if (!entries)
        return false;
    for (const ZipEntry& entry : *entries)
        if (!is_safe_entry_name(entry.name) || entry.symlink || is_record_log_name(entry.name))
            return false;
    return true;
}

// A record file takes its companion along and leaves no log of the file it replaces.
bool move_into_place(const fs::path& staged, const fs::path& target) {
    std::error_code error;
    if (!fs::exists(staged, error)) // a companion that went with its record file
        return true;
    fs::create_directories(target.parent_path(), error);
    if (error)
        return false;
    if (staged.extension() == ".edb")
        return replace_record_file(staged, target);
    fs::rename(staged, target, error);
    return !error;
}

// Each staged file replaces its namesake in "data" by a rename on the same file system.
bool move_staged_files(const fs::path& staging, const fs::path& data) {
    std::error_code error;
    std::vector<fs::path> staged;
    for (fs::recursive_directory_iterator walk(staging, error), end; walk != end;
         walk.increment(error))
        if (!error && walk->is_regular_file(error))
            staged.push_back(walk->path());
    if (error)
        return false;
    for (const fs::path& file : staged) {
        const fs::path relative = file.lexically_relative(staging);
        const fs::path target = data / relative;
        if (!move_into_place(file, target))
            return false;
        if (relative == "admin.edb")
            fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write,
                            fs::perm_options::replace, error);
    }
    return !error;
}

} // namespace

int restore_backup(const ZipFacility& zip, const fs::path& program_folder, const fs::path& archive,
                   const DatabaseSettings& settings) {
    const fs::path staging = restore_staging_folder(program_folder);
    std::error_code error;
    // A restore killed earlier may have left its staging folder.
    fs::remove_all(staging, error);
    if (error || !acceptable_entries(archive))
        return ZipFacility::kFailed;
    const bool staged =
        zip.unpack(archive, staging) == ZipFacility::kDone &&
        staged_record_files_open(staging, barcode_index_file(program_folder), settings);
    const bool moved = staged && move_staged_files(staging, program_folder / "data");
    fs::remove_all(staging, error);
    return moved ? ZipFacility::kDone : ZipFacility::kFailed;
}

} // namespace database
