/*
 * Mounts a tmpfs of a given byte size on a folder and fills it with a hidden file until only a
 * chosen amount stays free, so a program can be run out of space. A failed mount only leaves
 * mounted_ false.
 */
#include "support/small_disk.h"

#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace test_support {
namespace {

namespace fs = std::filesystem;

// Outside every folder a program under test reads.
fs::path filler(const fs::path& folder) {
    return folder / ".small-disk-filler";
}

} // namespace

SmallDisk::SmallDisk(const fs::path& folder, std::uint64_t bytes) : folder_(folder) {
    fs::create_directories(folder_);
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    mounted_ = mount("tmpfs", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

SmallDisk::~SmallDisk() {
    if (mounted_)
        umount2(folder_.c_str(), MNT_DETACH);
}

std::uint64_t SmallDisk::free_bytes() const {
    struct statvfs disk {};
    if (statvfs(folder_.c_str(), &disk) != 0)
        return 0;
    // Blocks free to unprivileged writers times the fragment size. Returns 0 when statvfs fails.
    return std::uint64_t(disk.f_bavail) * disk.f_frsize;
}

void SmallDisk::leave_free(std::uint64_t bytes) {
    const int fd = open(filler(folder_).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const std::vector<char> page(4096, 'f');
    while (free_bytes() > bytes) {
        // Writes at most a page at a time and never more than the excess. For example, 10000 bytes
        // free with 3000 wanted writes 4096 bytes, then the excess left. The loop also stops when
        // a write fails.
        const std::uint64_t over = free_bytes() - bytes;
        if (write(fd, page.data(), over < page.size() ? over : page.size()) <= 0)
            break;
    }
    close(fd);
}

void SmallDisk::free_filler() {
    std::error_code ignored;
    fs::remove(filler(folder_), ignored);
}

} // namespace test_support
