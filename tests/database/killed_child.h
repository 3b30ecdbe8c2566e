#pragma once

#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace database::testing {

struct KilledChild {
    int reports = 0;     // reports read before the kill
    bool killed = false; // the child was still running when it was killed
};

// Forks a child that runs `work` with the write end of a pipe, to which it writes one byte
// per report; `work` ends the child itself. The child is killed once `reports` reports came.
inline KilledChild kill_child_after(const std::function<void(int report_fd)>& work, int reports) {
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        work(fds[1]);
        _exit(0);
    }
    close(fds[1]);
    KilledChild result;
    char report;
    while (child > 0 && result.reports < reports && read(fds[0], &report, 1) == 1)
        ++result.reports;
    close(fds[0]);
    if (child < 0)
        return result;
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    result.killed = WIFSIGNALED(status);
    return result;
}

} // namespace database::testing
