#include "database/data_folder_swap.h"

#include <system_error>

namespace database {
namespace {

namespace fs = std::filesystem;

fs::path data_folder(const fs::path& program_folder) {
    return program_folder / "data";
}

// The old folder, from the first rename of a swap until the swap is complete.
fs::path replaced_data_folder(const fs::path& program_folder) {
    return program_folder / "data.replaced";
}

} // namespace

fs::path restore_staging_folder(const fs::path& program_folder) {
    return program_folder / "data.restoring";
}

bool swap_in_staged_data_folder(const fs::path& program_folder) {
    const fs::path data = data_folder(program_folder);
    const fs::path replaced = replaced_data_folder(program_folder);
    std::error_code error;
    fs::remove_all(replaced, error);
    if (error)
        return false;
    fs::rename(data, replaced, error);
    // The staging folder is whole and checked from here on: a start after a kill puts it in.
    if (error && fs::exists(data, error))
        return false;
    fs::rename(restore_staging_folder(program_folder), data, error);
    if (error) {
        fs::rename(replaced, data, error);
        return false;
    }
    fs::remove_all(replaced, error);
    return true;
}

void finish_interrupted_restore(const fs::path& program_folder) {
    const fs::path data = data_folder(program_folder);
    const fs::path replaced = replaced_data_folder(program_folder);
    const fs::path staging = restore_staging_folder(program_folder);
    std::error_code error;
    if (!fs::exists(data, error) && !error && fs::exists(replaced, error)) {
        fs::rename(fs::exists(staging, error) ? staging : replaced, data, error);
        if (error)
            return;
    }
    fs::remove_all(staging, error);
    fs::remove_all(replaced, error);
}

} // namespace database
