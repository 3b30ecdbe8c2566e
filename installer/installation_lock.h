#pragma once

#include <memory>

// One installation at a time in an account, the settling of an interrupted one included: the
// wizard holds the lock from its start to its end, and the engine for each run. Holds taken
// in one process nest.

namespace installer {

// What a second installer is told; it then changes nothing.
constexpr char kAnotherInstallationRuns[] = "另一个安装程序正在运行，请等它结束后再安装!";

class InstallationLock {
public:
    // Null when another process holds it.
    static std::unique_ptr<InstallationLock> take();
    ~InstallationLock();
    InstallationLock(const InstallationLock&) = delete;
    InstallationLock& operator=(const InstallationLock&) = delete;

private:
    InstallationLock() = default;
};

} // namespace installer
