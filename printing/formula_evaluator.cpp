#include "printing/formula_evaluator.h"

#include <algorithm>
#include <filesystem>
#include <optional>

namespace printing {
namespace {

constexpr const char* kProgramName = "zorvik_formulas";
// Time for the process to start and set up its engine.
constexpr auto kStartLimit = std::chrono::seconds(10);
constexpr auto kTimeLimit = std::chrono::milliseconds(FormulaEvaluator::kTimeLimitMs);
constexpr auto kWallLimit = std::chrono::milliseconds(FormulaEvaluator::kWallLimitMs);
// How often the caller hears from a wait.
constexpr auto kPace = std::chrono::milliseconds(20);
// The CPU time the process may take before its first evaluation moves the limit on.
constexpr int kStartCpuSeconds = 10;

FormulaResult interrupted() {
    FormulaResult result;
    result.interrupted = true;
    return result;
}

// What the user is told about a program that cannot be started.
std::string cannot_start(const std::filesystem::path& program) {
    return "无法启动公式计算程序“" + program.string() +
           "”，公式列不能计算！请检查该程序是否存在并且可以执行。";
}

} // namespace

bool FormulaEvaluator::start() {
    start_failure_.clear();
    return launch();
}

// Starts the process unless it runs or its program could not be started before.
bool FormulaEvaluator::launch() {
    if (process_)
        return true;
    if (!start_failure_.empty())
        return false;
    const std::filesystem::path program = platform::helper_program(kProgramName);
    process_ = std::make_unique<platform::LimitedProcess>(
        program, platform::ProcessLimits{.address_space_bytes = kAddressSpaceLimit,
                                         .cpu_seconds = kStartCpuSeconds});
    ready_ = false;
    prepared_ = false;
    outgoing_.clear();
    incoming_ = MessageReader();
    if (process_->running())
        return true;
    process_.reset();
    start_failure_ = cannot_start(program);
    return false;
}

void FormulaEvaluator::restart() {
    process_.reset();
    launch();
}

// Waits for the next message, giving the caller its turns; kStopped when the caller wants to
// stop, kTimeOver when the deadline has passed or `time_over` says so.
FormulaEvaluator::Wait FormulaEvaluator::wait_for_answer(Clock::time_point deadline,
                                                         const KeepGoing& keep_going,
                                                         std::string_view& body,
                                                         const std::function<bool()>& time_over) {
    FormulaMessage kind{};
    while (!incoming_.next(kind, body)) {
        if (keep_going && !keep_going())
            return Wait::kStopped;
        if (time_over && time_over())
            return Wait::kTimeOver;
        const auto now = Clock::now();
        if (now >= deadline)
            return Wait::kTimeOver;
        auto wait = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
        if (keep_going || time_over)
            wait = std::min<std::chrono::milliseconds>(wait, kPace);
        if (!process_->exchange(outgoing_, incoming_.buffer(), wait)) {
            if (incoming_.next(kind, body))
                return Wait::kAnswer;
            return Wait::kGone;
        }
    }
    return Wait::kAnswer;
}

// Waits for the answer of one evaluation, which may take kTimeLimit of the process's own time:
// a formula that only waits for its turn on a busy machine is not cut off. The process's time
// is read only once the answer has to be waited for, not for answers already come.
FormulaEvaluator::Wait FormulaEvaluator::wait_for_evaluation(const KeepGoing& keep_going,
                                                             std::string_view& body) {
    const auto wall_deadline = Clock::now() + kWallLimit;
    std::optional<std::chrono::milliseconds> cpu_deadline;
    const auto cpu_time_over = [&] {
        const std::chrono::milliseconds used = process_->cpu_time();
        if (!cpu_deadline)
            cpu_deadline = used + kTimeLimit;
        return used > *cpu_deadline;
    };
    return wait_for_answer(wall_deadline, keep_going, body, cpu_time_over);
}

// A process that has set up; a program that starts but never gets there cannot be started
// either.
bool FormulaEvaluator::ready(const KeepGoing& keep_going) {
    if (process_ && !process_->alive())
        process_.reset(); // ended by itself while it waited
    if (!launch())
        return false;
    if (ready_)
        return true;
    std::string_view body;
    const Wait wait = wait_for_answer(Clock::now() + kStartLimit, keep_going, body);
    ready_ = wait == Wait::kAnswer;
    if (!ready_) {
        process_.reset();
        if (wait != Wait::kStopped)
            start_failure_ = cannot_start(platform::helper_program(kProgramName));
    }
    return ready_;
}

// Sends the calls from `from` up to `to`, marking in `sent` those that went out: a call of an
// expression that is not prepared fails without going out.
void FormulaEvaluator::send_calls(const std::vector<FormulaCall>& calls, std::size_t from,
                                  std::size_t to, std::vector<bool>& sent) {
    for (std::size_t i = from; i < to; ++i) {
        const FormulaCall& call = calls[i];
        sent[i] = !call.prepared || prepared_;
        if (!sent[i])
            continue;
        if (call.prepared)
            append_message(outgoing_, FormulaMessage::kCall, call_body(call.numbers));
        else
            append_message(outgoing_, FormulaMessage::kEvaluate, call.expression);
    }
}

// A new process in place of one that failed, with the prepared expression compiled again.
bool FormulaEvaluator::resume(const KeepGoing& keep_going) {
    const bool was_prepared = prepared_;
    restart();
    if (!ready(keep_going))
        return false;
    return !was_prepared || send_prepare(keep_going);
}

void FormulaEvaluator::run(const std::vector<FormulaCall>& calls, const TakeResult& take,
                           const KeepGoing& keep_going) {
    int no_cut_offs = 0;
    run(calls, take, keep_going, no_cut_offs);
}

void FormulaEvaluator::run(const std::vector<FormulaCall>& calls, const TakeResult& take,
                           const KeepGoing& keep_going, int& cut_offs_left) {
    if (calls.empty())
        return;
    if (!ready(keep_going)) {
        take(0, interrupted());
        return;
    }
    std::vector<bool> sent(calls.size());
    send_calls(calls, 0, calls.size(), sent);
    bool resumed = false;
    for (std::size_t i = 0; i < calls.size();) {
        if (!sent[i]) {
            take(i++, {});
            continue;
        }
        std::string_view body;
        // Each evaluation has its time from the end of the one before.
        const Wait wait = wait_for_evaluation(keep_going, body);
        // Answers given just before the process failed may not have come out: a new process
        // is asked this call alone, and if the call ends that one too, it is at fault.
        if (wait == Wait::kGone && !resumed && resume(keep_going)) {
            resumed = true;
            send_calls(calls, i, i + 1, sent);
            continue;
        }
        if (wait != Wait::kAnswer) {
            take(i, interrupted());
            const bool go_on = wait != Wait::kStopped && cut_offs_left > 0 && i + 1 < calls.size();
            if (!go_on || !resume(keep_going)) {
                restart();
                return;
            }
            --cut_offs_left;
            resumed = true; // the rest goes out below
        } else {
            take(i, result_of_body(body));
        }
        ++i;
        if (resumed)
            send_calls(calls, i, calls.size(), sent);
        resumed = false;
    }
}

FormulaResult FormulaEvaluator::evaluate(const std::string& expression,
                                         const KeepGoing& keep_going) {
    FormulaResult result;
    run(
        {FormulaCall::of_expression(expression)},
        [&](std::size_t, const FormulaResult& r) { result = r; }, keep_going);
    return result;
}

bool FormulaEvaluator::prepare(const std::string& expression, int numbers,
                               const KeepGoing& keep_going) {
    prepared_ = false;
    prepared_body_ = prepare_body(expression, numbers);
    return ready(keep_going) && send_prepare(keep_going);
}

bool FormulaEvaluator::send_prepare(const KeepGoing& keep_going) {
    append_message(outgoing_, FormulaMessage::kPrepare, prepared_body_);
    std::string_view body;
    if (wait_for_evaluation(keep_going, body) != Wait::kAnswer) {
        restart();
        return false;
    }
    prepared_ = body == "1";
    return prepared_;
}

FormulaResult FormulaEvaluator::call_prepared(const std::vector<double>& numbers) {
    FormulaResult result;
    run({FormulaCall::of_numbers(numbers)},
        [&](std::size_t, const FormulaResult& r) { result = r; });
    return result;
}

FormulaEvaluator& report_formula_evaluator() {
    static FormulaEvaluator evaluator;
    return evaluator;
}

} // namespace printing
