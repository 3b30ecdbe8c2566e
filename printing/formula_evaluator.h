#pragma once

#include <QJSEngine>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Evaluates the expressions of formula columns as ECMAScript. The engine has nothing installed:
// an expression sees only the ECMAScript built-ins, frozen, and each runs in a fresh function,
// so no evaluation leaves state for the next. A watchdog thread interrupts an evaluation that
// runs longer than a second; the engine is then replaced.

namespace printing {

struct FormulaResult {
    std::string text;         // the value's text; empty for an error or a non-finite number
    bool interrupted = false; // stopped by the watchdog
    bool number = false;      // a finite number
};

class FormulaEvaluator {
public:
    FormulaEvaluator();
    ~FormulaEvaluator();
    FormulaEvaluator(const FormulaEvaluator&) = delete;
    FormulaEvaluator& operator=(const FormulaEvaluator&) = delete;

    FormulaResult evaluate(const std::string& expression);

    // Compiles once an expression that reads its numbers from the names number_name(0),
    // number_name(1), ...; call_prepared() then runs it as evaluate() runs the expression with
    // the numbers written in. False when it does not compile; an interruption drops it.
    bool prepare(const std::string& expression, int numbers);
    FormulaResult call_prepared(const std::vector<double>& numbers);
    static std::string number_name(int index);

    static constexpr int kTimeLimitMs = 1000;

private:
    void start_engine();
    template <typename Run> FormulaResult watched(Run run);
    void watch();

    std::unique_ptr<QJSEngine> engine_;
    QJSValue prepared_;
    QJSValueList arguments_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool evaluating_ = false;
    bool stopping_ = false;
    bool interrupted_ = false;
    bool watchdog_idle_ = false;
    unsigned long long evaluation_ = 0;
    std::chrono::steady_clock::time_point started_;
    std::thread watchdog_;
};

} // namespace printing
