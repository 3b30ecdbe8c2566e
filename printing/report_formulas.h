#pragma once

#include "printing/report_grid.h"

#include <optional>
#include <string>
#include <string_view>

// Formula columns refer to printed columns by their titles in square brackets.

namespace printing {

// Every "[" + title of row 3 + "]" of grid columns 1..column_count (ASCII letters without
// regard to case) becomes a blank and the number of that column's cell in `row`. Empty when a
// referenced cell holds no plain number; a reference to no column stays, so it fails later.
std::optional<std::string> substitute_formula_columns(std::string_view formula,
                                                      const ReportGrid& grid, int column_count,
                                                      int row);

// The formula with every bracketed reference replaced by " 5", to check it at entry; empty
// when a "[" has no "]" after it.
std::optional<std::string> build_formula_test_expression(std::string_view formula);

} // namespace printing
