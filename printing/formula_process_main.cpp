// The formula evaluator process: answers the messages on its standard input, one by one, on
// its standard output. Whoever starts it limits its memory and kills it when an evaluation
// runs too long; the limit on its CPU time, moved on while evaluations end, ends it even when
// no one is left to do so.
#include "printing/formula_engine.h"

#include <QCoreApplication>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kCpuSecondsPerEvaluation = 2;
// Asking for the CPU time is a system call that costs more than a short evaluation, so the
// limit moves on only after this much time has passed.
constexpr auto kCpuLimitRenewal = std::chrono::milliseconds(250);

// Lets the coming evaluations take kCpuSecondsPerEvaluation of CPU time from now on.
class CpuLimit {
public:
    void renew_when_due() {
        const auto now = std::chrono::steady_clock::now();
        if (renewed_ && now - *renewed_ < kCpuLimitRenewal)
            return;
        renewed_ = now;
        timespec used{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
        const rlimit cpu{static_cast<rlim_t>(used.tv_sec + 1 + kCpuSecondsPerEvaluation),
                         RLIM_INFINITY};
        setrlimit(RLIMIT_CPU, &cpu);
    }

private:
    std::optional<std::chrono::steady_clock::time_point> renewed_;
};

bool write_all(const std::string& bytes) {
    for (std::size_t written = 0; written < bytes.size();) {
        const ssize_t n = write(STDOUT_FILENO, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

// Sends the answers in bunches from a thread of its own: at once when the evaluations have
// caught up with the questions, else every kFlushInterval, so that the answers given before
// an evaluation that hangs are out before it is killed.
class AnswerSender {
public:
    AnswerSender() : thread_([this] { send(); }) {}
    ~AnswerSender() {
        {
            std::lock_guard lock(mutex_);
            ending_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }

    void add(std::string_view body) {
        std::lock_guard lock(mutex_);
        printing::append_message(waiting_, printing::FormulaMessage::kResult, body);
    }
    void flush() {
        {
            std::lock_guard lock(mutex_);
            flush_ = true;
        }
        wake_.notify_one();
    }
    bool failed() {
        std::lock_guard lock(mutex_);
        return failed_;
    }

private:
    static constexpr auto kFlushInterval = std::chrono::milliseconds(2);

    void send() {
        std::string sending;
        std::unique_lock lock(mutex_);
        while (!ending_ || !waiting_.empty()) {
            wake_.wait_for(lock, kFlushInterval, [this] { return flush_ || ending_; });
            flush_ = false;
            sending.swap(waiting_);
            lock.unlock();
            const bool sent = write_all(sending);
            sending.clear();
            lock.lock();
            if (!sent) {
                failed_ = true;
                return;
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::string waiting_;
    bool flush_ = false;
    bool ending_ = false;
    bool failed_ = false;
    std::thread thread_;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    printing::FormulaEngine engine;
    std::string ready;
    printing::append_message(ready, printing::FormulaMessage::kReady, {});
    if (!write_all(ready))
        return 0;
    AnswerSender answers;
    printing::MessageReader reader;
    CpuLimit cpu_limit;
    char buffer[1 << 16];
    while (!answers.failed()) {
        const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return 0;
        reader.buffer().append(buffer, static_cast<std::size_t>(got));
        printing::FormulaMessage kind{};
        std::string_view body;
        while (reader.next(kind, body)) {
            cpu_limit.renew_when_due();
            answers.add(engine.answer(kind, body));
        }
        answers.flush();
    }
    return 0;
}
