/*
 * Derives the check digit a label shows for a type's data digits, and grades data and label
 * against the full validation of check_digit.cpp.
 */
#include "symbols/check_digit_text.h"

#include "symbols/check_digit.h"
#include "symbols/digit_text.h"
#include "symbols/symbol_type.h"

namespace symbols {

std::string check_digit_text(int type, std::string_view data_digits) {
    if (data_digits.size() !=
            static_cast<std::size_t>(symbols::kSymbolTypes.at(type).data_digits) ||
        !is_digit_text(data_digits))
        return "";
    return std::to_string(compute_check_digit_for_type(type, data_digits));
}

CodeFit code_fit(int type, std::string_view data_digits, std::string_view check_digit) {
    // Incomplete data digits give an empty text, so any non-empty label then mismatches and also
    // counts as incomplete.
    if (check_digit.empty() || check_digit != check_digit_text(type, data_digits))
        return CodeFit::kIncomplete;
    const std::string code = std::string(data_digits) + std::string(check_digit);
    return validate_code_for_type(code, symbols::kSymbolTypes.at(type).name)
               ? CodeFit::kComplete
               : CodeFit::kNonStandard;
}

} // namespace symbols
