#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>

// A helper program of ours that talks over its standard input and output, started with limits
// on what it may take and ended with the program that started it.

namespace platform {

struct ProcessLimits {
    std::size_t address_space_bytes = 0; // 0: no limit
    int cpu_seconds = 0;                 // soft limit, 0: none; the process may move it on itself
};

// The path of a program of ours that lies beside the running executable.
std::filesystem::path helper_program(const std::string& name);

class LimitedProcess {
public:
    LimitedProcess(const std::filesystem::path& program, const ProcessLimits& limits);
    ~LimitedProcess();
    LimitedProcess(const LimitedProcess&) = delete;
    LimitedProcess& operator=(const LimitedProcess&) = delete;

    // Writes what it can of `outgoing` (taking off what was written) and appends what has come
    // to `incoming`, waiting up to `wait` for either. False once the process has gone.
    bool exchange(std::string& outgoing, std::string& incoming, std::chrono::milliseconds wait);

    // Kills the process at once and waits for its end.
    void kill();
    bool running() const { return pid_ > 0; }
    // Why the program could not be run (an errno value); 0 when it was started.
    int start_error() const { return start_error_; }
    // False once the process has ended, whether or not it was killed.
    bool alive();
    // The processor time the process has taken so far; zero once it has gone.
    std::chrono::milliseconds cpu_time() const;

private:
    int pid_ = -1;
    int socket_ = -1;
    int start_error_ = 0;
};

} // namespace platform
