/*
 * Runs a program with the fault shim preloaded and gathers what the shim logged. run_with_fault
 * makes a temporary log file and builds the child's environment, with the shim's settings laid
 * over this process's environment. It spawns the program and polls it until it exits, until the
 * caller's arrived test stops it, or until kRunLimit passes. It then parses the log's
 * tab-separated lines into FaultCall records, which FaultRun's counters summarize.
 */
#include "support/fault_injection.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace test_support {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A program still running after this is taken to hang.
constexpr auto kRunLimit = 300s;

// kNone, and any value not listed, becomes "count", which the shim treats as counting only.
const char* fault_name(Fault fault) {
    switch (fault) {
    case Fault::kKill:
        return "kill";
    case Fault::kNoSpace:
        return "nospace";
    case Fault::kIoError:
        return "eio";
    case Fault::kReadError:
        return "readeio";
    case Fault::kShortRead:
        return "readshort";
    case Fault::kNone:
        break;
    }
    return "count";
}

std::vector<std::string> environment(const fs::path& folder, const fs::path& log, Fault fault,
                                     long at, const Environment& added) {
    // The caller's LD_PRELOAD is appended after the shim, so {LD_PRELOAD, "libx.so"} becomes the
    // shim followed by ":libx.so". The caller's ASAN_OPTIONS is dropped in favour of this
    // process's own value plus the two options added below.
    Environment settings;
    // A library the caller preloads too comes after the shim, which sets the sanitizers'
    // options for both.
    std::string preload = FAULT_SHIM_LIBRARY;
    for (const auto& [name, value] : added)
        if (name == "LD_PRELOAD")
            preload += ":" + value;
        else if (name != "ASAN_OPTIONS")
            settings.emplace_back(name, value);
    settings.emplace_back("LD_PRELOAD", preload);
    // canonical throws when the folder does not exist. It also resolves symbolic links, which the
    // shim's purely textual path comparison needs.
    settings.emplace_back("FAULT_WATCH", fs::canonical(folder).string());
    settings.emplace_back("FAULT_LOG", log.string());
    settings.emplace_back("FAULT_KIND", fault_name(fault));
    settings.emplace_back("FAULT_AT", std::to_string(at));
    // The sanitizers' runtime would refuse a library loaded before it.
    const char* asan = std::getenv("ASAN_OPTIONS");
    settings.emplace_back("ASAN_OPTIONS", std::string(asan ? asan : "") +
                                              ":verify_asan_link_order=0:detect_leaks=0");
    return environment_with(settings);
}

// 'c', and any letter not listed, counts as a change.
FaultCall::Kind call_kind(char letter) {
    switch (letter) {
    case 'w':
        return FaultCall::Kind::kTakesSpace;
    case 's':
        return FaultCall::Kind::kSync;
    case 'x':
        return FaultCall::Kind::kClose;
    case 'r':
        return FaultCall::Kind::kRead;
    default:
        return FaultCall::Kind::kChange;
    }
}

// Lines with fewer than four fields are skipped. A trailing tab yields no empty field, so a line
// without a second path has four fields, and a read line's empty path still makes the fourth.
std::vector<FaultCall> read_log(const fs::path& log) {
    std::vector<FaultCall> calls;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::istringstream in_line(line);
        for (std::string field; std::getline(in_line, field, '\t');)
            fields.push_back(field);
        if (fields.size() < 4)
            continue;
        FaultCall call;
        call.point = std::stol(fields[0]);
        call.kind = call_kind(fields[1].empty() ? 'c' : fields[1][0]);
        call.call = fields[2];
        call.path = fields[3];
        if (fields.size() > 4)
            call.second_path = fields[4];
        calls.push_back(std::move(call));
    }
    return calls;
}

// The child's wait status; `stopped` tells whether `arrived` ended it.
int wait_for(pid_t child, const std::function<bool()>& arrived, bool& stopped) {
    // The child is polled every 5 ms without blocking. Once arrived answers true or the deadline
    // passes, it is killed and reaped, and only the deadline case throws.
    const auto deadline = std::chrono::steady_clock::now() + kRunLimit;
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        stopped = arrived && arrived();
        if (stopped || std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            if (!stopped)
                throw std::runtime_error("the program under the fault shim hangs");
            return status;
        }
        std::this_thread::sleep_for(5ms);
    }
    return status;
}

} // namespace

// Entries of environ whose name appears in added are dropped, then every pair of added is appended
// in order; with PATH=/bin inherited and {PATH, "/x"} added, the result holds just PATH=/x, at the
// end.
std::vector<std::string> environment_with(const Environment& added) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry; ++entry) {
        const std::string line = *entry;
        const std::string name = line.substr(0, line.find('='));
        const bool replaced = std::any_of(
            added.begin(), added.end(), [&](const auto& setting) { return setting.first == name; });
        if (!replaced)
            result.push_back(line);
    }
    for (const auto& [name, value] : added)
        result.push_back(name + "=" + value);
    return result;
}

// The pointers point into the strings, so they stay valid only while texts is alive and unchanged;
// the closing null is what posix_spawn needs for argv and envp.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (std::string& text : texts)
        result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

long FaultRun::changes() const {
    long count = 0;
    for (const FaultCall& call : calls)
        if (call.kind == FaultCall::Kind::kChange || call.kind == FaultCall::Kind::kTakesSpace)
            count = std::max(count, call.point);
    return count;
}

long FaultRun::io_calls() const {
    return std::count_if(calls.begin(), calls.end(), [](const FaultCall& call) {
        return call.kind == FaultCall::Kind::kTakesSpace || call.kind == FaultCall::Kind::kSync ||
               call.kind == FaultCall::Kind::kClose;
    });
}

long FaultRun::reads() const {
    return std::count_if(calls.begin(), calls.end(),
                         [](const FaultCall& call) { return call.kind == FaultCall::Kind::kRead; });
}

long FaultRun::space_calls() const {
    return std::count_if(calls.begin(), calls.end(), [](const FaultCall& call) {
        return call.kind == FaultCall::Kind::kTakesSpace;
    });
}

FaultRun run_with_fault(const std::vector<std::string>& command, const fs::path& folder,
                        Fault fault, long at, const Environment& added,
                        const std::function<bool()>& arrived) {
    std::string log_name = (fs::temp_directory_path() / "fault-log-XXXXXX").string();
    const int log_fd = mkstemp(log_name.data());
    if (log_fd < 0)
        throw std::runtime_error("cannot make the fault log");
    close(log_fd);
    std::vector<std::string> arguments = command;
    std::vector<std::string> settings = environment(folder, log_name, fault, at, added);
    pid_t child = 0;
    // The temporary vectors made by pointers live until the end of the whole expression, so their
    // data stays valid throughout posix_spawn.
    if (posix_spawn(&child, arguments.front().c_str(), nullptr, nullptr, pointers(arguments).data(),
                    pointers(settings).data()) != 0)
        throw std::runtime_error("cannot start " + arguments.front());
    FaultRun run;
    const int status = wait_for(child, arrived, run.stopped);
    // A SIGKILL means the shim's kill only when the caller did not stop the program; a signalled
    // program gets exit code -1.
    run.killed = !run.stopped && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.calls = read_log(log_name);
    fs::remove(log_name);
    return run;
}

} // namespace test_support
