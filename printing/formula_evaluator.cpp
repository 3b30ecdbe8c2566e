#include "printing/formula_evaluator.h"

#include <chrono>
#include <cmath>

namespace printing {
namespace {

// Freezes the global object and everything reachable from it, so an expression cannot leave
// a value or a changed built-in behind.
constexpr const char* kFreezeBuiltIns = R"((function () {
    "use strict";
    var seen = new Set();
    function freeze(o) {
        if (o === null || (typeof o !== "object" && typeof o !== "function") || seen.has(o))
            return;
        seen.add(o);
        Object.freeze(o);
        Reflect.ownKeys(o).forEach(function (key) {
            var d = Object.getOwnPropertyDescriptor(o, key);
            if (!d)
                return;
            if ("value" in d)
                freeze(d.value);
            freeze(d.get);
            freeze(d.set);
        });
        freeze(Object.getPrototypeOf(o));
    }
    freeze(Function("return this")());
})())";

constexpr auto kTimeLimit = std::chrono::milliseconds(FormulaEvaluator::kTimeLimitMs);

QString wrapped(const std::string& expression) {
    return QStringLiteral("(function(){\"use strict\"; return (") +
           QString::fromStdString(expression) + QStringLiteral("\n);})()");
}

// The expression as the body of a strict function whose parameters hold its numbers; the
// formulas prepared this way never read `arguments`, the one thing the parameters change.
QString wrapped_with_numbers(const std::string& expression, int numbers) {
    QString parameters;
    for (int i = 0; i < numbers; ++i)
        parameters += (i > 0 ? QStringLiteral(",") : QString()) +
                      QString::fromStdString(FormulaEvaluator::number_name(i));
    return QStringLiteral("(function(") + parameters +
           QStringLiteral("){\"use strict\"; return (") + QString::fromStdString(expression) +
           QStringLiteral("\n);})");
}

FormulaResult result_of(const QJSValue& value) {
    if (value.isError())
        return {};
    if (value.isNumber()) {
        const double number = value.toNumber();
        if (!std::isfinite(number))
            return {};
        return {.text = value.toString().toStdString(), .number = true};
    }
    return {.text = value.toString().toStdString()};
}

} // namespace

FormulaEvaluator::FormulaEvaluator() {
    start_engine();
    watchdog_ = std::thread([this] { watch(); });
}

FormulaEvaluator::~FormulaEvaluator() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    watchdog_.join();
}

void FormulaEvaluator::start_engine() {
    prepared_ = QJSValue();
    engine_ = std::make_unique<QJSEngine>();
    engine_->evaluate(QString::fromUtf8(kFreezeBuiltIns));
}

std::string FormulaEvaluator::number_name(int index) {
    // Not ASCII: formulas with other than ASCII outside their references are never prepared.
    return "\u03b6" + std::to_string(index);
}

// Runs one evaluation under the watchdog. The watchdog is woken only when it idles; otherwise
// it wakes by itself at the deadline of the evaluation it last saw.
template <typename Run> FormulaResult FormulaEvaluator::watched(Run run) {
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        evaluating_ = true;
        interrupted_ = false;
        ++evaluation_;
        started_ = std::chrono::steady_clock::now();
        wake = watchdog_idle_;
    }
    if (wake)
        wake_.notify_all();
    const QJSValue value = run();
    bool interrupted = false;
    {
        std::lock_guard lock(mutex_);
        evaluating_ = false;
        interrupted = interrupted_;
    }
    if (interrupted) {
        wake_.notify_all();
        start_engine();
        return {.interrupted = true};
    }
    return result_of(value);
}

FormulaResult FormulaEvaluator::evaluate(const std::string& expression) {
    return watched([&] { return engine_->evaluate(wrapped(expression)); });
}

bool FormulaEvaluator::prepare(const std::string& expression, int numbers) {
    QJSValue function;
    const FormulaResult result = watched([&] {
        function = engine_->evaluate(wrapped_with_numbers(expression, numbers));
        return function;
    });
    prepared_ = !result.interrupted && function.isCallable() ? function : QJSValue();
    return prepared_.isCallable();
}

FormulaResult FormulaEvaluator::call_prepared(const std::vector<double>& numbers) {
    if (!prepared_.isCallable())
        return {};
    arguments_.clear();
    for (double number : numbers)
        arguments_.append(QJSValue(number));
    return watched([&] { return prepared_.call(arguments_); });
}

void FormulaEvaluator::watch() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (!evaluating_) {
            watchdog_idle_ = true;
            wake_.wait(lock, [this] { return stopping_ || evaluating_; });
            watchdog_idle_ = false;
            continue;
        }
        const unsigned long long watched = evaluation_;
        if (interrupted_) {
            // Wait for the interrupted evaluation to end before watching the next.
            wake_.wait(lock, [&] { return stopping_ || !evaluating_ || evaluation_ != watched; });
            continue;
        }
        const auto deadline = started_ + kTimeLimit;
        if (std::chrono::steady_clock::now() < deadline) {
            wake_.wait_until(lock, deadline);
            continue;
        }
        interrupted_ = true;
        engine_->setInterrupted(true);
    }
}

} // namespace printing
