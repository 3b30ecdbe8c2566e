/*
 * Picks an unprivileged account when the tests run as root, hands files to it, and runs a command
 * under it in a forked child. While the child runs, run_as polls it and the caller's `arrived`
 * predicate every 5 ms. It kills the child when the predicate holds, or throws after two minutes.
 */
#include "support/other_user.h"

#include <chrono>
#include <stdexcept>
#include <thread>

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test_support {
namespace {

using namespace std::chrono_literals;

// A program still running after this is taken to hang.
constexpr auto kRunLimit = 120s;

} // namespace

std::optional<UserIds> user_without_root_rights() {
    if (geteuid() != 0)
        return std::nullopt;
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr)
        throw std::runtime_error("the tests run as root and there is no user nobody");
    return UserIds{nobody->pw_uid, nobody->pw_gid};
}

void give_to(const std::filesystem::path& path, const std::optional<UserIds>& user) {
    if (!user)
        return;
    // lchown changes a symbolic link itself rather than its target, and symlink_status keeps a
    // link to a folder from being descended.
    if (lchown(path.c_str(), user->uid, user->gid) != 0)
        throw std::runtime_error("cannot give " + path.string() + " to another user");
    if (std::filesystem::is_directory(std::filesystem::symlink_status(path)))
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path))
            if (lchown(entry.path().c_str(), user->uid, user->gid) != 0)
                throw std::runtime_error("cannot give " + entry.path().string() +
                                         " to another user");
}

UserRun run_as(const std::optional<UserIds>& user, const std::vector<std::string>& command,
               const Environment& added, const std::function<bool()>& arrived) {
    // Arguments and environment are built before fork, so the child only switches ids and calls
    // execve.
    std::vector<std::string> arguments = command;
    std::vector<std::string> settings = environment_with(added);
    std::vector<char*> argv = pointers(arguments);
    std::vector<char*> envp = pointers(settings);
    const pid_t child = fork();
    if (child < 0)
        throw std::runtime_error("cannot start " + command.front());
    if (child == 0) {
        // The supplementary groups and the group are changed first, while the child still has the
        // right to change them. Exit code 126 marks a failed switch and 127 a failed execve, which
        // takes the first argument as a path without searching PATH.
        if (user &&
            (setgroups(0, nullptr) != 0 || setgid(user->gid) != 0 || setuid(user->uid) != 0))
            _exit(126);
        execve(argv.front(), argv.data(), envp.data());
        _exit(127);
    }
    UserRun run;
    const auto deadline = std::chrono::steady_clock::now() + kRunLimit;
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        run.stopped = arrived();
        if (run.stopped || std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            if (!run.stopped)
                throw std::runtime_error(command.front() + " hangs");
            return run;
        }
        std::this_thread::sleep_for(5ms);
    }
    // A child ended by a signal reports -1.
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

} // namespace test_support
