/*
 * Checks that the data folder can be written by creating and deleting a probe file, and picks the
 * message shown when a data-folder database fails to open.
 */
#include "database/writable_probe.h"

#include <fstream>
#include <system_error>

namespace database {

bool is_folder_writable(const std::filesystem::path& folder) {
    const std::filesystem::path probe = folder / "movaee.movae";
    {
        std::ofstream out(probe, std::ios::binary);
        if (!out)
            return false;
    }
    // The folder has already proved writable, so a failed removal does not change the answer.
    std::error_code ignored;
    std::filesystem::remove(probe, ignored);
    return true;
}

std::string open_failure_text(const std::filesystem::path& program_folder,
                              const std::string& otherwise) {
    const std::filesystem::path data = program_folder / "data";
    if (is_folder_writable(data))
        return otherwise;
    return "数据文件夹“" + data.string() +
           "”不能写入，其中的数据库无法打开！请检查您对这个文件夹的权限。";
}

} // namespace database
