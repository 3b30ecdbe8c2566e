/*
 * Copies byte ranges between descriptors at explicit offsets, tells a program from data by its
 * first bytes, opens a file below a folder one path part at a time and derives the installed
 * permissions; Descriptor closes whatever it still owns.
 */
#include "installer/payload_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

namespace installer {

Descriptor::~Descriptor() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool Descriptor::close() {
    // fd_ is cleared first, so the destructor never closes the number again, even when this close
    // fails.
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
}

StreamResult stream_bytes(int from, std::uint64_t offset, std::uint64_t size, int to) {
    auto position = static_cast<off_t>(offset);
    char buffer[1 << 16];
    while (size > 0) {
        const ssize_t got =
            pread(from, buffer, std::min<std::uint64_t>(size, sizeof buffer), position);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero bytes before the range is done means the source ended early, and counts as a failed
        // read.
        if (got <= 0)
            return StreamResult::kReadFailed;
        // A short write continues from where it stopped until the whole chunk is out.
        for (ssize_t put = 0; put < got;) {
            const ssize_t n = write(to, buffer + put, static_cast<std::size_t>(got - put));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return StreamResult::kWriteFailed;
            put += n;
        }
        position += got;
        size -= static_cast<std::uint64_t>(got);
    }
    return StreamResult::kCopied;
}

namespace {
constexpr std::string_view kElfMagic = "\x7F"
                                       "ELF";
}

FileStart file_start(int fd, std::uint64_t offset, std::uint64_t size) {
    char start[4] = {};
    // Files under 4 bytes are read whole: size 0 reads nothing and is data, size 2 can only match
    // "#!"; a short pread is kUnreadable.
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(size, sizeof start));
    if (pread(fd, start, wanted, static_cast<off_t>(offset)) != static_cast<ssize_t>(wanted))
        return FileStart::kUnreadable;
    const std::string_view bytes(start, wanted);
    return bytes.substr(0, 2) == "#!" || bytes == kElfMagic ? FileStart::kProgram
                                                            : FileStart::kData;
}

int open_regular_file_below(const std::filesystem::path& folder, const std::string& relative) {
    int at = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::size_t start = 0;
    // Each folder part is opened below the previous one with O_NOFOLLOW, the previous descriptor
    // closed at once; a failure leaves -1 and ends the loop.
    for (std::size_t slash = relative.find('/'); at >= 0 && slash != std::string::npos;
         slash = relative.find('/', start)) {
        const std::string part = relative.substr(start, slash - start);
        const int next =
            ::openat(at, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(at);
        at = next;
        start = slash + 1;
    }
    if (at < 0)
        return -1;
    // Without waiting, so that a pipe of that name cannot hold the installation.
    const int fd = ::openat(at, relative.substr(start).c_str(),
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    ::close(at);
    struct stat info {};
    if (fd >= 0 && (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

mode_t copied_file_mode(mode_t source_mode, bool program) {
    // Read bits become execute bits: source 0640 gives 0440 >> 2 = 0110, so a program gets 0750
    // and data keeps 0640; bits above 0777 are dropped.
    const mode_t source = source_mode & 0777;
    const mode_t runnable_by_readers = (source & 0444) >> 2;
    return program ? source | runnable_by_readers : source;
}

} // namespace installer
