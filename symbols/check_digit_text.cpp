#include "symbols/check_digit_text.h"

#include "symbols/check_digit.h"
#include "symbols/symbol_type.h"

namespace symbols {

std::string check_digit_text(int type, std::string_view data_digits) {
    if (data_digits.size() != static_cast<std::size_t>(symbols::kSymbolTypes.at(type).data_digits))
        return "";
    return std::to_string(compute_check_digit_for_type(type, data_digits));
}

} // namespace symbols
