#pragma once

#include <memory>
#include <string>

// A named mutex between processes of one user: an exclusive lock on a file in the user's runtime
// folder ($XDG_RUNTIME_DIR), or in the temporary folder when there is none, released by the
// system when the holder ends, so a crashed holder never blocks. Only a plain file of the user's
// own serves as the lock: a link or another user's file at its place is never followed or used.

namespace platform {

class NamedMutex {
public:
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // True when another process of the user holds the mutex of that name.
    static bool is_held_elsewhere(const std::string& name);
    // Creates and owns the mutex; null when another process holds it or no lock file of the
    // user's own can be had.
    static std::unique_ptr<NamedMutex> create(const std::string& name);

private:
    explicit NamedMutex(int fd) : fd_(fd) {}
    int fd_;
};

} // namespace platform
