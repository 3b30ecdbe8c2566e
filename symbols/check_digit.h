#pragma once

#include <string_view>

// The modulo-10 check digit of GB 12904-2003 (the EAN/UCC rule) for every symbol type.

namespace symbols {

// The check digit (0..9) of the first twelve characters; a non-digit, and a position past the
// end of a shorter text, counts as 0.
int compute_mod10_check_digit(std::string_view text);

// The check digit of the data digits of a type (0 EAN-13, 1 EAN-8, 2 UPC-A, 3 UPC-E);
// -1 for any other type.
int compute_check_digit_for_type(int type, std::string_view data_digits);

// True when the code is a standard code of the type: all digits, the type's full length, a
// standard UPC-E form for UPC-E, and ending in the check digit of the characters before it.
// True for a type name other than the four.
bool validate_code_for_type(std::string_view code, std::string_view type_name);

} // namespace symbols
