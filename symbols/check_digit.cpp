/*
 * Computes and checks the modulo-10 check digit of EAN-13, EAN-8, UPC-A and UPC-E codes. Each
 * type's data digits are padded or expanded to twelve characters so one weighted sum serves all
 * four, and validation checks length, digits and the UPC-E form first.
 */
#include "symbols/check_digit.h"

#include "symbols/digit_text.h"
#include "symbols/symbol_type.h"
#include "symbols/upce_form.h"

#include <string>

namespace symbols {
namespace {

constexpr std::size_t kWeightedPositions = 12;

} // namespace

int compute_mod10_check_digit(std::string_view text) {
    int sum = 0;
    for (std::size_t i = 0; i < kWeightedPositions && i < text.size(); ++i) {
        const char c = text[i];
        const int value = (c >= '0' && c <= '9') ? c - '0' : 0;
        // Even indexes weigh 1 and odd ones 3: for 400638133393 the sums are 20 and 3 × 23 = 69,
        // 89 in all, giving check digit 1.
        sum += (i % 2 == 0) ? value : 3 * value;
    }
    const int r = sum % 10;
    return r == 0 ? 0 : 10 - r;
}

int compute_check_digit_for_type(int type, std::string_view data_digits) {
    switch (type) {
    case symbols::kEan13:
        return compute_mod10_check_digit(data_digits);
    case symbols::kEan8:
        // Five zeros put the seven data digits at indexes 5 to 11, so the last one weighs 3.
        return compute_mod10_check_digit("00000" + std::string(data_digits));
    case symbols::kUpcA:
        return compute_mod10_check_digit("0" + std::string(data_digits));
    case symbols::kUpcE:
        return compute_mod10_check_digit("0" + expand_upce_to_upca(data_digits));
    default:
        return -1;
    }
}

bool validate_code_for_type(std::string_view code, std::string_view type_name) {
    const auto type = symbols::symbol_type_from_name(type_name);
    if (!type)
        return true;
    if (code.size() != static_cast<std::size_t>(symbols::kSymbolTypes[*type].full_length) ||
        !is_digit_text(code))
        return false;
    const std::string_view data_digits = code.substr(0, code.size() - 1);
    if (*type == symbols::kUpcE && !is_standard_upce(data_digits))
        return false;
    const int check = compute_check_digit_for_type(*type, data_digits);
    return code.back() == static_cast<char>('0' + check);
}

} // namespace symbols
