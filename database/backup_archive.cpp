#include "database/backup_archive.h"

#include "database/data_folder_swap.h"

#include <system_error>

namespace database {

namespace fs = std::filesystem;

std::string backup_archive_path(const std::string& folder, const platform::CalendarDate& date) {
    std::string path = folder;
    if (path.empty() || path.back() != fs::path::preferred_separator)
        path += fs::path::preferred_separator;
    return path + std::to_string(date.year) + std::to_string(date.month) +
           std::to_string(date.day) + ".Ebak";
}

int write_backup(const ZipFacility& zip, const fs::path& program_folder, const fs::path& archive) {
    fs::path partial = archive;
    partial += ".part";
    std::error_code error;
    fs::remove(partial, error);
    const int result = zip.pack(program_folder / "data", partial,
                                {archive, restore_staging_folder(program_folder)});
    if (result == ZipFacility::kDone)
        fs::rename(partial, archive, error);
    if (result != ZipFacility::kDone || error) {
        fs::remove(partial, error);
        return ZipFacility::kFailed;
    }
    return result;
}

} // namespace database
