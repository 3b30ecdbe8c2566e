#pragma once

#include <memory>
#include <string>

// A named mutex between processes of one user: an exclusive lock on a file in the temporary
// folder, released by the system when the holder ends, so a crashed holder never blocks.

namespace platform {

class NamedMutex {
public:
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // True when another process holds the mutex of that name.
    static bool is_held_elsewhere(const std::string& name);
    // Creates and owns the mutex; null when another process holds it.
    static std::unique_ptr<NamedMutex> create(const std::string& name);

private:
    explicit NamedMutex(int fd) : fd_(fd) {}
    int fd_;
};

} // namespace platform
