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
    std::error_code ignored;
    std::filesystem::remove(probe, ignored);
    return true;
}

} // namespace database
