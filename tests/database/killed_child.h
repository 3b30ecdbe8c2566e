#pragma once

#include <chrono>
#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace database::testing {

// The child's end of the two pipes to its parent. The child reports before each step and,
// from the second step on, first waits for the parent's answer to its last report, so that it
// is never more than one step ahead of what the parent has read, however slowly either runs.
class StepReports {
public:
    StepReports(int report_fd, int answer_fd) : report_fd_(report_fd), answer_fd_(answer_fd) {}

    // Called before each step; ends the child when the parent has gone.
    void begin_step() {
        char answer;
        if (steps_ > 0 && read(answer_fd_, &answer, 1) != 1)
            _exit(7);
        if (write(report_fd_, "s", 1) != 1)
            _exit(5);
        ++steps_;
    }

private:
    int report_fd_;
    int answer_fd_;
    int steps_ = 0;
};

struct KilledChild {
    int steps = 0;                   // steps the child had begun: every one before the last is done
    bool killed = false;             // the child was still running when it was killed
    int exit_code = -1;              // when it ended by itself
    std::chrono::microseconds ran{}; // from its last report to its end
};

// Forks a child that runs `work`, which calls begin_step before each step and ends the child
// itself. The child is killed `pause` after it began step number `step`: within that step or,
// when the pause outlasts the step, while it waits to begin the next one. A child that ends
// before that step is not killed.
inline KilledChild kill_child_in_step(const std::function<void(StepReports&)>& work, int step,
                                      std::chrono::microseconds pause = {}) {
    int reports[2], answers[2];
    if (pipe(reports) != 0)
        return {};
    if (pipe(answers) != 0) {
        close(reports[0]);
        close(reports[1]);
        return {};
    }
    const pid_t child = fork();
    if (child == 0) {
        close(reports[0]);
        close(answers[1]);
        StepReports steps(reports[1], answers[0]);
        work(steps);
        _exit(0);
    }
    close(reports[1]);
    // The parent keeps the answers' read end open, so that an answer to a child that has
    // just ended stays in the pipe instead of ending the parent with SIGPIPE.
    KilledChild result;
    auto last_report = std::chrono::steady_clock::now();
    for (char report; child > 0 && read(reports[0], &report, 1) == 1;) {
        last_report = std::chrono::steady_clock::now();
        if (++result.steps == step)
            break;
        if (write(answers[1], "a", 1) != 1)
            break;
    }
    if (child > 0 && result.steps == step) {
        std::this_thread::sleep_until(last_report + pause);
        kill(child, SIGKILL);
    }
    int status = 0;
    if (child > 0)
        waitpid(child, &status, 0);
    result.ran = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - last_report);
    close(reports[0]);
    close(answers[0]);
    close(answers[1]);
    result.killed = child > 0 && WIFSIGNALED(status);
    if (child > 0 && WIFEXITED(status))
        result.exit_code = WEXITSTATUS(status);
    return result;
}

} // namespace database::testing
