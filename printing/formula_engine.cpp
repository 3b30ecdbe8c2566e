#include "printing/formula_engine.h"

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

// The name of the mark for a throw; prepared expressions hold no other than ASCII.
constexpr const char* kThrownName = "\u03b6";

QString wrapped(const std::string& expression) {
    return QStringLiteral("(function(){\"use strict\"; return (") +
           QString::fromStdString(expression) + QStringLiteral("\n);})()");
}

// The expression as the body of a strict function whose parameters hold its numbers and that
// gives the mark for a throw; the formulas prepared this way never read `arguments`, the one
// thing the parameters change, and hold no braces that could end the try.
QString wrapped_with_numbers(const std::string& expression, int numbers) {
    QString parameters;
    for (int i = 0; i < numbers; ++i)
        parameters += (i > 0 ? QStringLiteral(",") : QString()) +
                      QString::fromStdString(formula_number_name(i));
    const QString thrown = QString::fromUtf8(kThrownName);
    return QStringLiteral("(function(") + thrown + QStringLiteral("){return function(") +
           parameters + QStringLiteral("){\"use strict\"; try { return (") +
           QString::fromStdString(expression) + QStringLiteral("\n); } catch (e) { return ") +
           thrown + QStringLiteral("; }};})");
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

FormulaEngine::FormulaEngine() : thrown_(engine_.newObject()) {
    engine_.evaluate(QString::fromUtf8(kFreezeBuiltIns));
}

FormulaResult FormulaEngine::evaluate(const std::string& expression) {
    QStringList thrown;
    const QJSValue value = engine_.evaluate(wrapped(expression), QString(), 1, &thrown);
    return thrown.isEmpty() ? result_of(value) : FormulaResult{};
}

bool FormulaEngine::prepare(const std::string& expression, int numbers) {
    QStringList thrown;
    const QJSValue factory =
        engine_.evaluate(wrapped_with_numbers(expression, numbers), QString(), 1, &thrown);
    prepared_ = thrown.isEmpty() && factory.isCallable() ? factory.call({thrown_}) : QJSValue();
    return prepared_.isCallable();
}

FormulaResult FormulaEngine::call_prepared(const std::vector<double>& numbers) {
    if (!prepared_.isCallable())
        return {};
    arguments_.clear();
    for (double number : numbers)
        arguments_.append(QJSValue(number));
    const QJSValue value = prepared_.call(arguments_);
    return value.strictlyEquals(thrown_) ? FormulaResult{} : result_of(value);
}

std::string FormulaEngine::answer(FormulaMessage kind, std::string_view body) {
    switch (kind) {
    case FormulaMessage::kEvaluate:
        return result_body(evaluate(std::string(body)));
    case FormulaMessage::kPrepare: {
        const PrepareRequest request = read_prepare_body(body);
        return prepare(std::string(request.expression), request.numbers) ? "1" : "0";
    }
    case FormulaMessage::kCall:
        read_call_body(body, numbers_);
        return result_body(call_prepared(numbers_));
    default:
        return result_body({});
    }
}

} // namespace printing
