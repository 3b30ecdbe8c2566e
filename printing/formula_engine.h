#pragma once

#include "printing/formula_messages.h"

#include <QJSEngine>

#include <string>
#include <string_view>
#include <vector>

// The script engine of the formula evaluator process. It has nothing installed: an expression
// sees only the ECMAScript built-ins, frozen, and each runs in a fresh function, so no
// evaluation leaves state for the next. A throw of any value fails the evaluation, also one
// while its value is turned into a number or a text.

namespace printing {

class FormulaEngine {
public:
    FormulaEngine();

    FormulaResult evaluate(const std::string& expression);
    // Compiles an expression that reads its numbers from formula_number_name(0), ...;
    // call_prepared() then runs it. False when it does not compile.
    bool prepare(const std::string& expression, int numbers);
    FormulaResult call_prepared(const std::vector<double>& numbers);

    // The body of the answer to a message.
    std::string answer(FormulaMessage kind, std::string_view body);

private:
    FormulaResult result_of(const QJSValue& value);

    QJSEngine engine_;
    QJSValue prepared_;
    QJSValue thrown_;  // what a prepared expression gives for a throw
    QJSValue text_of_; // turns a value that is no number and no text into a text
    QJSValueList arguments_;
    std::vector<double> numbers_;
};

} // namespace printing
