#include "printing/formula_engine.h"

#include <cmath>

namespace printing {
namespace {

// Freezes the global object and everything reachable from it, and from the objects that only
// instances lead to (the iterator and generator prototypes), so an expression cannot leave a
// value or a changed built-in behind. The legacy RegExp statics ($1, lastMatch, ...) would
// carry a match over to the next evaluation, so they go first.
constexpr const char* kFreezeBuiltIns = R"js((function () {
    "use strict";
    ["$1", "$2", "$3", "$4", "$5", "$6", "$7", "$8", "$9", "input", "$_", "lastMatch", "$&",
     "lastParen", "$+", "leftContext", "$`", "rightContext", "$'"].forEach(function (name) {
        Reflect.deleteProperty(RegExp, name);
    });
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
    ["[].values()", "new Map().entries()", "new Set().values()", "''[Symbol.iterator]()",
     "new URLSearchParams('').entries()", "/a/g[Symbol.matchAll]('a')",
     "(function* () {})", "(function* () {})()",
     "(async function () {})", "(async function* () {})", "(async function* () {})()"]
        .forEach(function (instance) {
        try {
            freeze(Function("return " + instance)());
        } catch (e) {
            // not in this engine
        }
    });
})())js";

// The name of the mark for a throw; prepared expressions hold no other than ASCII.
constexpr const char* kThrownName = "\u03b6";

// Turns a value that is neither a number nor a text into its text as the last step of its
// evaluation; a throw while it is turned gives `failed`, and so does an error object.
constexpr const char* kTextOf = R"js((function (value, failed) {
    "use strict";
    try {
        return value instanceof Error ? failed : String(value);
    } catch (e) {
        return failed;
    }
}))js";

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

} // namespace

FormulaEngine::FormulaEngine() : thrown_(engine_.newObject()) {
    engine_.evaluate(QString::fromUtf8(kFreezeBuiltIns));
    text_of_ = engine_.evaluate(QString::fromUtf8(kTextOf));
}

// Numbers and texts are taken as they are, with no script run; anything else is turned by
// kTextOf.
FormulaResult FormulaEngine::result_of(const QJSValue& value) {
    if (value.isNumber()) {
        const double number = value.toNumber();
        if (!std::isfinite(number))
            return {};
        return {.text = value.toString().toStdString(), .number = true};
    }
    if (value.isString())
        return {.text = value.toString().toStdString()};
    if (value.isError())
        return {};
    const QJSValue text = text_of_.call({value, thrown_});
    return text.isString() ? FormulaResult{.text = text.toString().toStdString()} : FormulaResult{};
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
