#include "platform/named_mutex.h"

#include <QDir>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {
namespace {

std::string lock_path(const std::string& name) {
    return QDir::tempPath().toStdString() + "/" + name + "-" + std::to_string(getuid()) + ".lock";
}

int open_locked(const std::string& name) {
    const int fd = open(lock_path(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

NamedMutex::~NamedMutex() {
    close(fd_);
}

bool NamedMutex::is_held_elsewhere(const std::string& name) {
    const int fd = open_locked(name);
    if (fd < 0)
        return true;
    close(fd);
    return false;
}

std::unique_ptr<NamedMutex> NamedMutex::create(const std::string& name) {
    const int fd = open_locked(name);
    if (fd < 0)
        return nullptr;
    return std::unique_ptr<NamedMutex>(new NamedMutex(fd));
}

} // namespace platform
