#include "platform/limited_process.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {
namespace {

// What one exchange reads at most, so a process that writes without pause cannot hold it.
constexpr std::size_t kMostTakenAtOnce = 1 << 20;

// Runs in the child before exec, on the memory of the parent that waits meanwhile: only
// system calls that change nothing of it. Why the program could not be run goes into
// `failure`, which the exec closes when it succeeds.
[[noreturn]] __attribute__((noinline)) void become(const char* program, int socket, int failure,
                                                   pid_t parent, const ProcessLimits& limits) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        _exit(127);
    if (limits.address_space_bytes > 0) {
        const rlimit space{limits.address_space_bytes, limits.address_space_bytes};
        setrlimit(RLIMIT_AS, &space);
    }
    if (limits.cpu_seconds > 0) {
        const rlimit cpu{static_cast<rlim_t>(limits.cpu_seconds), RLIM_INFINITY};
        setrlimit(RLIMIT_CPU, &cpu);
    }
    dup2(socket, STDIN_FILENO);
    dup2(socket, STDOUT_FILENO);
    char* const arguments[] = {const_cast<char*>(program), nullptr};
    execv(program, arguments);
    const int error = errno;
    (void)!write(failure, &error, sizeof error);
    _exit(127);
}

// The error that the child wrote before it ended, or 0 once it runs the program.
int read_start_error(int failure) {
    int error = 0;
    ssize_t got;
    while ((got = read(failure, &error, sizeof error)) < 0 && errno == EINTR) {
    }
    return got == sizeof error ? error : 0;
}

} // namespace

std::filesystem::path helper_program(const std::string& name) {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return self.parent_path() / name;
}

LimitedProcess::LimitedProcess(const std::filesystem::path& program, const ProcessLimits& limits) {
    int ends[2];
    int failure[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        start_error_ = errno;
        return;
    }
    if (pipe2(failure, O_CLOEXEC) != 0) {
        start_error_ = errno;
        close(ends[0]);
        close(ends[1]);
        return;
    }
    const std::string path = program.string();
    const pid_t parent = getpid();
    // Without copying the parent's page tables, which costs more than the start itself.
    const pid_t pid = vfork();
    if (pid == 0)
        become(path.c_str(), ends[1], failure[1], parent, limits);
    const int fork_error = errno;
    close(ends[1]);
    close(failure[1]);
    // The parent goes on once the child has run the program or ended.
    start_error_ = pid < 0 ? fork_error : read_start_error(failure[0]);
    close(failure[0]);
    if (start_error_ != 0) {
        if (pid > 0)
            while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        close(ends[0]);
        return;
    }
    pid_ = pid;
    socket_ = ends[0];
    fcntl(socket_, F_SETFL, fcntl(socket_, F_GETFL) | O_NONBLOCK);
}

LimitedProcess::~LimitedProcess() {
    kill();
}

bool LimitedProcess::exchange(std::string& outgoing, std::string& incoming,
                              std::chrono::milliseconds wait) {
    if (!running())
        return false;
    pollfd watched{socket_, static_cast<short>(POLLIN | (outgoing.empty() ? 0 : POLLOUT)), 0};
    const int ready = poll(&watched, 1, static_cast<int>(wait.count()));
    if (ready < 0)
        return errno == EINTR;
    if (ready == 0)
        return true;
    if ((watched.revents & POLLOUT) != 0) {
        const ssize_t sent =
            send(socket_, outgoing.data(), outgoing.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0)
            outgoing.erase(0, static_cast<std::size_t>(sent));
        else if (sent < 0 && errno != EAGAIN && errno != EINTR)
            return false;
    }
    if ((watched.revents & (POLLIN | POLLHUP | POLLERR)) == 0)
        return true;
    char buffer[1 << 16];
    for (std::size_t taken = 0; taken < kMostTakenAtOnce;) {
        const ssize_t got = recv(socket_, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got > 0) {
            incoming.append(buffer, static_cast<std::size_t>(got));
            taken += static_cast<std::size_t>(got);
            continue;
        }
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            return true;
        return false; // the process closed its end or has gone
    }
    return true;
}

bool LimitedProcess::alive() {
    if (!running())
        return false;
    if (waitpid(pid_, nullptr, WNOHANG) != pid_)
        return true;
    close(socket_);
    socket_ = -1;
    pid_ = -1;
    return false;
}

std::chrono::milliseconds LimitedProcess::cpu_time() const {
    if (!running())
        return {};
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The fields after the program's name, which ends with the last ")": the state first, the
    // user and system times (in clock ticks) eleventh and twelfth.
    const auto name_end = line.rfind(')');
    if (name_end == std::string::npos)
        return {};
    std::istringstream fields(line.substr(name_end + 1));
    std::string skipped;
    for (int i = 0; i < 11; ++i)
        fields >> skipped;
    long long user = 0;
    long long system = 0;
    fields >> user >> system;
    return std::chrono::milliseconds((user + system) * 1000 / sysconf(_SC_CLK_TCK));
}

void LimitedProcess::kill() {
    if (!running())
        return;
    ::kill(pid_, SIGKILL);
    close(socket_);
    socket_ = -1;
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}

} // namespace platform
