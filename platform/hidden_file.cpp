#include "platform/hidden_file.h"

#include <system_error>

namespace platform {

bool make_hidden_file(const std::filesystem::path& file) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace,
                    error);
    return !error;
}

} // namespace platform
