#pragma once

#include <string_view>

namespace common {

// Numbers read from the boxes are compared with their limits within this tolerance.
inline constexpr double kNumberTolerance = 1e-7;

// The number a text starts with, after leading spaces: an optional sign, digits and a decimal
// fraction. A text that starts with no number, and an empty text, read as 0.
double leading_number(std::string_view text);

} // namespace common
