#include "printing/report_formulas.h"

#include "printing/report_numbers.h"

namespace printing {
namespace {

std::string ascii_lower(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lowered;
}

// Replaces every occurrence of `pattern` (ASCII letters without regard to case) in `text`.
void replace_all_ignoring_case(std::string& text, std::string_view pattern,
                               std::string_view replacement) {
    const std::string lowered_pattern = ascii_lower(pattern);
    std::string lowered = ascii_lower(text);
    for (std::size_t at = lowered.find(lowered_pattern); at != std::string::npos;
         at = lowered.find(lowered_pattern, at + replacement.size())) {
        text.replace(at, pattern.size(), replacement);
        lowered.replace(at, pattern.size(), replacement);
    }
}

} // namespace

std::optional<std::string> substitute_formula_columns(std::string_view formula,
                                                      const ReportGrid& grid, int column_count,
                                                      int row) {
    std::string result(formula);
    for (int m = 1; m <= column_count; ++m) {
        const std::string reference = "[" + grid.text(3, m) + "]";
        if (ascii_lower(result).find(ascii_lower(reference)) == std::string::npos)
            continue;
        const std::optional<std::string> number = plain_report_number(grid.text(row, m));
        if (!number)
            return std::nullopt;
        replace_all_ignoring_case(result, reference, " " + *number);
    }
    return result;
}

std::optional<std::string> build_formula_test_expression(std::string_view formula) {
    std::string result(formula);
    for (std::size_t open = result.find('['); open != std::string::npos; open = result.find('[')) {
        const std::size_t close = result.find(']', open);
        if (close == std::string::npos)
            return std::nullopt;
        replace_all_ignoring_case(result, result.substr(open, close - open + 1), " 5");
    }
    return result;
}

} // namespace printing
