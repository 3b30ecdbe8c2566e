#pragma once

#include "platform/limited_process.h"
#include "printing/formula_messages.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Evaluates the expressions of formula columns as ECMAScript in a process of its own, so that no
// expression can hold the program or take its memory: the process may take kAddressSpaceLimit bytes
// at most and is killed when an evaluation runs longer than kTimeLimitMs, or when the caller wants
// to stop; the next evaluation starts a new one.

namespace printing {

// Called over and over while the evaluator waits: does what the interface needs meanwhile and
// says whether to go on; an evaluation that is not to go on is interrupted.
using KeepGoing = std::function<bool()>;

// One evaluation: the expression, or the numbers for the prepared expression.
struct FormulaCall {
    std::string expression;
    std::vector<double> numbers;
    bool prepared = false;

    static FormulaCall of_expression(std::string expression) {
        FormulaCall call;
        call.expression = std::move(expression);
        return call;
    }
    static FormulaCall of_numbers(std::vector<double> numbers) {
        FormulaCall call;
        call.numbers = std::move(numbers);
        call.prepared = true;
        return call;
    }
};

class FormulaEvaluator {
public:
    // Starts the process ahead of the first evaluation, which otherwise starts it, so that it
    // sets up while the caller goes on. A program that could not be started before is tried
    // again here, and only here: false when it cannot be started.
    bool start();
    // What the user is told when the program cannot be started; empty while it can.
    const std::string& start_failure() const { return start_failure_; }

    FormulaResult evaluate(const std::string& expression, const KeepGoing& keep_going = {});

    // Compiles once an expression that reads its numbers from the names number_name(0),
    // number_name(1), ...; call_prepared() then runs it as evaluate() runs the expression with
    // the numbers written in. False when it does not compile; an interruption drops it.
    bool prepare(const std::string& expression, int numbers, const KeepGoing& keep_going = {});
    FormulaResult call_prepared(const std::vector<double>& numbers);
    static std::string number_name(int index) { return formula_number_name(index); }

    // Runs the calls in order, handing each result over as it comes. An evaluation cut off
    // (too long, out of memory, or its process gone) is handed over as interrupted, and the
    // run goes on with the next call in a new process while `cut_offs_left` is above 0, taking
    // one off each time; otherwise, and when the caller stops or the program cannot be
    // started, an interrupted result is the last one handed over.
    using TakeResult = std::function<void(std::size_t call, const FormulaResult& result)>;
    void run(const std::vector<FormulaCall>& calls, const TakeResult& take,
             const KeepGoing& keep_going, int& cut_offs_left);
    void run(const std::vector<FormulaCall>& calls, const TakeResult& take,
             const KeepGoing& keep_going = {});

    // Processor time of the process for one evaluation; on a busy machine the wall time may be
    // longer, up to kWallLimitMs.
    static constexpr int kTimeLimitMs = 1000;
    static constexpr int kWallLimitMs = 10 * kTimeLimitMs;
#ifdef __SANITIZE_ADDRESS__
    static constexpr std::size_t kAddressSpaceLimit = 0; // the sanitizer reserves terabytes
#else
    static constexpr std::size_t kAddressSpaceLimit = std::size_t{256} << 20;
#endif

private:
    using Clock = std::chrono::steady_clock;

    bool launch();
    bool ready(const KeepGoing& keep_going);
    enum class Wait { kAnswer, kStopped, kTimeOver, kGone };
    Wait wait_for_answer(Clock::time_point deadline, const KeepGoing& keep_going,
                         std::string_view& body, const std::function<bool()>& time_over = {});
    Wait wait_for_evaluation(const KeepGoing& keep_going, std::string_view& body);
    void restart();
    bool resume(const KeepGoing& keep_going);
    bool send_prepare(const KeepGoing& keep_going);
    void send_calls(const std::vector<FormulaCall>& calls, std::size_t from, std::size_t to,
                    std::vector<bool>& sent);

    std::unique_ptr<platform::LimitedProcess> process_;
    std::string start_failure_;
    bool ready_ = false;
    bool prepared_ = false;
    std::string prepared_body_; // the last prepare message, to compile it again after a restart
    std::string outgoing_;
    MessageReader incoming_;
};

// The evaluator of the report windows: the formula windows start it when they open, so that it
// has set up before the checks and the builds that use it.
FormulaEvaluator& report_formula_evaluator();

} // namespace printing
