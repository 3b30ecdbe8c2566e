#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The messages between a report and its formula evaluator process: a kind letter, the body's
// length in four bytes (lowest first) and the body, so that any text travels as it is.

namespace printing {

enum class FormulaMessage : char {
    kReady = 'Y',    // from the evaluator once it can evaluate; no body
    kEvaluate = 'E', // the expression
    kPrepare = 'P',  // the count of numbers in four bytes, then the expression
    kCall = 'C',     // the numbers for the prepared expression, eight bytes each
    kResult = 'R',   // the answer to each of the three above
};

struct FormulaResult {
    std::string text;         // the value's text; empty for a failure or a non-finite number
    bool interrupted = false; // stopped before it gave a result
    bool number = false;      // a finite number
};

// The name that the i-th number of a prepared expression goes by.
std::string formula_number_name(int index);

void append_message(std::string& out, FormulaMessage kind, std::string_view body);

std::string prepare_body(std::string_view expression, int numbers);
std::string call_body(const std::vector<double>& numbers);
std::string result_body(const FormulaResult& result);
FormulaResult result_of_body(std::string_view body);

struct PrepareRequest {
    int numbers = 0;
    std::string_view expression;
};
PrepareRequest read_prepare_body(std::string_view body);
void read_call_body(std::string_view body, std::vector<double>& numbers);

// Takes complete messages off the front of what has arrived so far.
class MessageReader {
public:
    // Where arriving bytes are appended; a body taken before stays valid until then.
    std::string& buffer();
    bool next(FormulaMessage& kind, std::string_view& body);

private:
    std::string buffer_;
    std::size_t taken_ = 0;
};

} // namespace printing
