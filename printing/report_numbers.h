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

// Every cell is read by one rule. A number is what a cell starts with after blanks and one
// "￥" or "$": a sign, decimal digits (leading zeros add nothing; "," only between groups of
// three after a first group of one to three, "1,234"), a point with the fraction, and an
// exponent ("e", a sign, digits). Any other comma ends the number: "1,5" starts with 1.

// The number a text starts with; none when it starts with no number.
std::optional<double> leading_report_number(std::string_view text);

// The number a cell starts with: "￥1,234.50" reads 1234.5. A cell that starts with no number
// reads 0.
double read_report_number(std::string_view text);

// The cell's number as a decimal literal when the whole cell (blanks aside) is one: sign, the
// digits without separators or leading zeros, point, fraction and exponent as written
// ("-05" gives "-5", "1,234.50" gives "1234.50"); empty otherwise.
std::optional<std::string> plain_report_number(std::string_view text);

// True when the whole cell is a number. Such a cell prints whole or not at all.
bool is_report_number_text(std::string_view text);

} // namespace printing
