#pragma once

#include <string_view>

namespace generation {

// The number a text starts with, after leading spaces: an optional sign, digits and a decimal
// fraction. A text that starts with no number, and an empty text, read as 0.
double leading_number(std::string_view text);

} // namespace generation
