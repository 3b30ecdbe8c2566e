#pragma once

#include <optional>
#include <string>
#include <string_view>

// Numbers in report cells: sums and formula results as they are printed, and the cells read
// back as numbers.

namespace printing {

// `decimals` places (-3..3), a half going away from zero by the value's shortest decimal text
// (1.005 keeps "1.01"); a negative count keeps multiples of 10, 100 or 1000. With `thousands`,
// "," between groups of three digits left of the point.
std::string format_report_number(double value, int decimals, bool thousands);

// The number a cell starts with, after blanks and one leading "￥" or "$", with "," between
// digit groups skipped: "￥1,234.50" reads 1234.5. A cell that starts with no number reads 0.
double read_report_number(std::string_view text);

// True when the whole cell reads as one number: a plain number (below) that may end in an
// exponent ("e", a sign, digits). Such a cell prints whole or not at all.
bool is_report_number_text(std::string_view text);

// The decimal text of a cell that holds a plain number (blanks, one leading "￥" or "$", a
// sign, digits with "," between groups and at most one point, nothing else); empty otherwise.
std::optional<std::string> plain_report_number(std::string_view text);

} // namespace printing
