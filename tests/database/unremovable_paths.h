#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <sys/mount.h>
#include <unistd.h>

// Files and folders that the program cannot remove, as a folder without write permission is for
// a user. Root may remove anything of that kind, so for root the path is mounted on itself: a
// mount point cannot be removed either, and it moves along when its folder is renamed.

namespace database::testing {

// False when the path cannot be made so here.
inline bool make_unremovable(const std::filesystem::path& path) {
    if (geteuid() == 0)
        return mount(path.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) == 0;
    std::error_code error;
    const std::filesystem::path folder =
        std::filesystem::is_directory(std::filesystem::symlink_status(path, error))
            ? path
            : path.parent_path();
    std::filesystem::permissions(folder,
                                 std::filesystem::perms::owner_write |
                                     std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove, error);
    return !error;
}

// Undoes every make_unremovable below the folder, wherever the paths have moved since.
inline void make_removable_again(const std::filesystem::path& folder) {
    const std::string below = std::filesystem::weakly_canonical(folder).string() + "/";
    std::vector<std::string> mounts;
    std::ifstream table("/proc/self/mountinfo");
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        std::string id, parent, device, root, point;
        fields >> id >> parent >> device >> root >> point;
        if (point.rfind(below, 0) == 0)
            mounts.push_back(point);
    }
    // The deepest first.
    std::sort(mounts.rbegin(), mounts.rend());
    for (const std::string& point : mounts)
        umount2(point.c_str(), MNT_DETACH);
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator walk(folder, error), end;
         !error && walk != end; walk.increment(error))
        if (walk->is_directory(error) && !walk->is_symlink(error))
            std::filesystem::permissions(walk->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, error);
}

} // namespace database::testing
