#pragma once

#include "symbols/number_sets.h"

#include <string>
#include <string_view>

// The module string of a symbol: one character per module, "1" dark and "0" light, guards
// included and quiet zones excluded. The code is taken as handed over: no check digit is
// computed or checked, and a short code counts as padded with zeros.

namespace symbols {

// The module string for a full code of type 0 to 3; the empty text for any other type.
std::string encode_symbol_modules(int type, std::string_view code);

std::string get_normal_guard_pattern();
std::string get_centre_guard_pattern();

// The seven modules of one digit in number set 1 (A), 2 (B) or 3 (C); any other set is an
// internal consistency failure.
std::string get_digit0_pattern(int set);
std::string get_digit1_pattern(int set);
std::string get_digit2_pattern(int set);
std::string get_digit3_pattern(int set);
std::string get_digit4_pattern(int set);
std::string get_digit5_pattern(int set);
std::string get_digit6_pattern(int set);
std::string get_digit7_pattern(int set);
std::string get_digit8_pattern(int set);
std::string get_digit9_pattern(int set);

} // namespace symbols
