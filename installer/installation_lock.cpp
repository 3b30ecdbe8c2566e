/*
 * Shares one named mutex among every InstallationLock in the process: the first take() creates it,
 * later takes only count holders, and the last destructor releases it; take() gives null when
 * creation fails.
 */
#include "installer/installation_lock.h"

#include "platform/named_mutex.h"

namespace installer {
namespace {

struct Holding {
    std::unique_ptr<platform::NamedMutex> mutex;
    int holders = 0;
};

Holding& holding() {
    static Holding state;
    return state;
}

} // namespace

std::unique_ptr<InstallationLock> InstallationLock::take() {
    Holding& h = holding();
    // Later takes in this process reuse the mutex already held instead of creating it again.
    if (h.holders == 0) {
        h.mutex = platform::NamedMutex::create("wendrel-installation");
        if (!h.mutex)
            return nullptr;
    }
    ++h.holders;
    return std::unique_ptr<InstallationLock>(new InstallationLock);
}

InstallationLock::~InstallationLock() {
    Holding& h = holding();
    if (--h.holders == 0)
        h.mutex.reset();
}

} // namespace installer
