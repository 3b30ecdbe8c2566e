#pragma once

#include <string>
#include <string_view>

namespace symbols {

// What a check-digit label shows: the check digit of the type's data digits once they are
// complete (the type's count of digits 0 to 9), else nothing.
std::string check_digit_text(int type, std::string_view data_digits);

// How data digits and the check digit that a label shows for them stand as a code of a type.
enum class CodeFit {
    kComplete,
    kIncomplete,  // digits missing, not all digits, or a label of other digits
    kNonStandard, // complete, but no standard code of the type (a UPC-E with no standard form)
};
CodeFit code_fit(int type, std::string_view data_digits, std::string_view check_digit);

} // namespace symbols
