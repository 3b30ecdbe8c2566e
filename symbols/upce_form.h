#pragma once

#include <optional>
#include <string>
#include <string_view>

// The UPC-E code of number system 0 and its UPC-A form: the number system digit 0, the
// five-digit manufacturer number and the five-digit item number.

namespace symbols {

// The eleven-digit UPC-A form of six UPC-E data digits, by the last of them.
std::string expand_upce_to_upca(std::string_view data_digits);

// The six UPC-E data digits that stand for an eleven-digit UPC-A form of number system 0;
// nothing when the form has no zero-suppressed UPC-E.
std::optional<std::string> compress_upca_to_upce(std::string_view upca);

// True when six digits are the zero-suppressed form of their own UPC-A expansion. Any other
// six digits expand to the number of a standard code and would scan as that code.
bool is_standard_upce(std::string_view data_digits);

// The five digits after the number system digit of the UPC-A form.
std::string upce_manufacturer_number(std::string_view data_digits);

} // namespace symbols
