#include "platform/named_mutex.h"

#include <QDir>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// The runtime folder is the user's alone; the temporary folder may be shared with others.
QString lock_folder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return QDir::isAbsolutePath(runtime) ? runtime : QDir::tempPath();
}

std::string lock_path(const std::string& name) {
    return lock_folder().toStdString() + "/" + name + "-" + std::to_string(getuid()) + ".lock";
}

// The lock file when it is a plain file of this user's; -1 otherwise.
int open_own_lock_file(const std::string& name) {
    const int fd = open(lock_path(name).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    struct stat file {};
    if (fstat(fd, &file) != 0 || !S_ISREG(file.st_mode) || file.st_uid != geteuid()) {
        close(fd);
        return -1;
    }
    return fd;
}

struct LockAttempt {
    int fd = -1;                 // the locked file when the lock was taken
    bool held_elsewhere = false; // a process of the user's holds it
};

LockAttempt try_lock(const std::string& name) {
    const int fd = open_own_lock_file(name);
    if (fd < 0)
        return {};
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return {.held_elsewhere = true};
    }
    return {.fd = fd};
}

} // namespace

NamedMutex::~NamedMutex() {
    close(fd_);
}

bool NamedMutex::is_held_elsewhere(const std::string& name) {
    const LockAttempt attempt = try_lock(name);
    if (attempt.fd >= 0)
        close(attempt.fd);
    return attempt.held_elsewhere;
}

std::unique_ptr<NamedMutex> NamedMutex::create(const std::string& name) {
    const LockAttempt attempt = try_lock(name);
    if (attempt.fd < 0)
        return nullptr;
    return std::unique_ptr<NamedMutex>(new NamedMutex(attempt.fd));
}

} // namespace platform
