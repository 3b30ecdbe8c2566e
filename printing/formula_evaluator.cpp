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

QString wrapped(const std::string& expression) {
    return QStringLiteral("(function(){\"use strict\"; return (") +
           QString::fromStdString(expression) + QStringLiteral("\n);})()");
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
    engine_ = std::make_unique<QJSEngine>();
    engine_->evaluate(QString::fromUtf8(kFreezeBuiltIns));
}

FormulaResult FormulaEvaluator::evaluate(const std::string& expression) {
    {
        std::lock_guard lock(mutex_);
        evaluating_ = true;
        interrupted_ = false;
        ++evaluation_;
    }
    wake_.notify_all();
    const QJSValue value = engine_->evaluate(wrapped(expression));
    bool interrupted = false;
    {
        std::lock_guard lock(mutex_);
        evaluating_ = false;
        interrupted = interrupted_;
    }
    wake_.notify_all();
    if (interrupted) {
        start_engine();
        return {.interrupted = true};
    }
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

void FormulaEvaluator::watch() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        wake_.wait(lock, [this] { return stopping_ || evaluating_; });
        if (stopping_)
            break;
        const unsigned long long watched = evaluation_;
        const bool finished = wake_.wait_for(lock, std::chrono::milliseconds(kTimeLimitMs), [&] {
            return stopping_ || !evaluating_ || evaluation_ != watched;
        });
        if (!finished) {
            interrupted_ = true;
            engine_->setInterrupted(true);
        }
        // Wait for the interrupted evaluation to end before watching the next.
        wake_.wait(lock, [&] { return stopping_ || !evaluating_ || evaluation_ != watched; });
    }
}

} // namespace printing
