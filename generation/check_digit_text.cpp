/*
 * Gives a code's check digit as text, or an empty text when the number of data digits does not
 * match the type's.
 */
#include "generation/check_digit_text.h"

#include "common/symbol_type.h"
#include "generation/check_digit.h"

namespace generation {

std::string check_digit_text(int type, std::string_view data_digits) {
    if (data_digits.size() != static_cast<std::size_t>(common::kSymbolTypes.at(type).data_digits))
        return "";
    return std::to_string(compute_check_digit_for_type(type, data_digits));
}

} // namespace generation
