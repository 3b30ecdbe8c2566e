/*
 * Restricts a regular file to its owner; for anything else, or a missing file, it returns false
 * without a change.
 */
#include "platform/hidden_file.h"

#include "platform/owner_only_file.h"

#include <system_error>

namespace platform {

bool make_hidden_file(const std::filesystem::path& file) {
    std::error_code error;
    return std::filesystem::is_regular_file(file, error) && make_owner_only_file(file);
}

} // namespace platform
