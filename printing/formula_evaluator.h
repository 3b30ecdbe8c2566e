#pragma once

#include <QJSEngine>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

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

    static constexpr int kTimeLimitMs = 1000;

private:
    void start_engine();
    void watch();

    std::unique_ptr<QJSEngine> engine_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool evaluating_ = false;
    bool stopping_ = false;
    bool interrupted_ = false;
    unsigned long long evaluation_ = 0;
    std::thread watchdog_;
};

} // namespace printing
