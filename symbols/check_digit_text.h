#pragma once

#include <string>
#include <string_view>

namespace symbols {

// What a check-digit label shows: the check digit of the type's data digits once they are
// complete, else nothing.
std::string check_digit_text(int type, std::string_view data_digits);

} // namespace symbols
