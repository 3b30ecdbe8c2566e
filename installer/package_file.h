#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

// An open package file read item by item from a position. Reads never allocate more than the
// bytes the file still holds.

namespace installer {

// A package whose payload does not fit the file or names paths outside its folders.
struct PackageFormatError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A read of the package that failed, or that found the file shorter than it was when opened:
// never taken for the file's end.
struct PackageReadError : PackageFormatError {
    using PackageFormatError::PackageFormatError;
};

class PackageFile {
public:
    // Opens for reading; is_open() tells whether that worked.
    explicit PackageFile(const std::filesystem::path& path);
    // Reads from a descriptor the caller keeps open (the fuzz target's memory file).
    static PackageFile over_descriptor(int fd);
    ~PackageFile();
    PackageFile(PackageFile&& other) noexcept;
    PackageFile(const PackageFile&) = delete;
    PackageFile& operator=(const PackageFile&) = delete;
    PackageFile& operator=(PackageFile&&) = delete;

    bool is_open() const { return fd_ >= 0; }
    int descriptor() const { return fd_; }
    std::uint64_t position() const { return position_; }
    std::uint64_t remaining() const { return size_ - position_; }
    void seek(std::uint64_t position) { position_ = position < size_ ? position : size_; }
    void skip(std::uint64_t count) { seek(position_ + count); }

    // Exactly `count` bytes from the position, or false with the position unchanged when the
    // file ends first; PackageReadError when the bytes are there but cannot be read.
    bool read_exact(void* into, std::uint64_t count);
    std::string read_block(std::uint64_t count);

private:
    PackageFile(int fd, bool owned);
    int fd_ = -1;
    bool owned_ = false;
    std::uint64_t size_ = 0;
    std::uint64_t position_ = 0;
};

} // namespace installer
