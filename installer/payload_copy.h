#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>

// The byte-level work of staging a payload file: reading it from the package or from the
// installer's current folder, and the mode it is installed with.

namespace installer {

// Owns an open descriptor.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor();
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Closes now; false when the close reports an error (a write that did not reach the disk).
    bool close();

private:
    int fd_;
};

enum class StreamResult { kCopied, kReadFailed, kWriteFailed };

// Copies a run of bytes to a descriptor through a small buffer, telling a failed read (or a
// source that ends early) from a failed write.
StreamResult stream_bytes(int from, std::uint64_t offset, std::uint64_t size, int to);

enum class FileStart { kProgram, kData, kUnreadable };

// What a file's first bytes say: a script ("#!") or an ELF program.
FileStart file_start(int fd, std::uint64_t offset, std::uint64_t size);

// Opens `relative` below `folder` for reading, following no link on the way and refusing
// anything but a regular file; -1 then.
int open_regular_file_below(const std::filesystem::path& folder, const std::string& relative);

constexpr mode_t kProgramMode = 0755; // less the umask, as the kernel applies it
constexpr mode_t kDataMode = 0644;

// A copy is readable and writable by no one its source keeps out; it keeps the source's
// execute bits, and a program may be run by whoever may read it.
mode_t copied_file_mode(mode_t source_mode, bool program);

} // namespace installer
