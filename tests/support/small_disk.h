#pragma once

#include <cstdint>
#include <filesystem>

namespace test_support {

// A small tmpfs mounted on a folder for the life of the object, to run a program out of space
// for real. Mounting needs root: a test skips when `mounted()` is false.
class SmallDisk {
public:
    SmallDisk(const std::filesystem::path& folder, std::uint64_t bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    const std::filesystem::path& path() const { return folder_; }

    std::uint64_t free_bytes() const;
    // Takes space with a file beside the others until about `bytes` stay free (whole pages).
    void leave_free(std::uint64_t bytes);
    // Gives back the space that leave_free took.
    void free_filler();

private:
    std::filesystem::path folder_;
    bool mounted_ = false;
};

} // namespace test_support
