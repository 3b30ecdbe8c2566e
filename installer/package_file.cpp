/*
 * Keeps a descriptor of a regular file with the size seen at opening and a read position; seek
 * clamps the position to that size, and reads use pread at it, leaving the descriptor's own offset
 * alone.
 */
#include "installer/package_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace installer {

// Opened without waiting, so a pipe or a device at the path cannot hold the program; anything
// but a regular file is then refused, and reading goes on as usual.
PackageFile::PackageFile(const std::filesystem::path& path)
    : PackageFile(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC), true) {
    if (fd_ >= 0)
        fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
}

PackageFile::PackageFile(int fd, bool owned) : fd_(fd), owned_(owned) {
    struct stat info {};
    // A non-regular file, or one fstat cannot describe, is dropped: closed only if owned, then -1,
    // so is_open() is false and the size 0.
    if (fd_ >= 0 && (fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode))) {
        if (owned_)
            ::close(fd_);
        fd_ = -1;
    }
    size_ = fd_ >= 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

PackageFile PackageFile::over_descriptor(int fd) {
    return PackageFile(fd, false);
}

PackageFile::PackageFile(PackageFile&& other) noexcept
    : fd_(other.fd_), owned_(other.owned_), size_(other.size_), position_(other.position_) {
    // The moved-from object keeps -1, so its destructor closes nothing.
    other.fd_ = -1;
}

PackageFile::~PackageFile() {
    if (fd_ >= 0 && owned_)
        ::close(fd_);
}

bool PackageFile::read_exact(void* into, std::uint64_t count) {
    if (count > remaining())
        return false;
    auto* bytes = static_cast<char*>(into);
    std::uint64_t done = 0;
    while (done < count) {
        const ssize_t n =
            pread(fd_, bytes + done, count - done, static_cast<off_t>(position_ + done));
        // An interrupted pread is retried; 0 bytes here means the file shrank after opening.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw PackageReadError("package read failed");
        done += static_cast<std::uint64_t>(n);
    }
    position_ += count;
    return true;
}

std::string PackageFile::read_block(std::uint64_t count) {
    // Allocates only when count fits the remaining bytes; otherwise the read of 0 bytes succeeds
    // and an empty string comes back.
    std::string bytes(count <= remaining() ? count : 0, '\0');
    if (!read_exact(bytes.data(), bytes.size()))
        bytes.clear();
    return bytes;
}

} // namespace installer
