/*
 * Both use lstat, so a link is judged as itself; any lstat failure, not only a missing entry,
 * gives false.
 */
#include "installer/path_entries.h"

#include <sys/stat.h>

namespace installer {

bool entry_exists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

bool is_real_folder(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace installer
