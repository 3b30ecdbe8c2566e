#include "printing/report_formulas.h"

#include "printing/report_numbers.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace printing {
namespace {

// Marks of a found reference while a formula is split: kOpen, the number's index, kClose.
constexpr char kOpen = '\x01';
constexpr char kClose = '\x02';
// Where a number goes in the shape of a formula that is checked before its numbers are
// handed over.
constexpr char kNumber = '\x01';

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

bool contains_ignoring_case(std::string_view text, std::string_view pattern) {
    return ascii_lower(text).find(ascii_lower(pattern)) != std::string::npos;
}

std::string reference_to(const ReportGrid& grid, int column) {
    return "[" + grid.text(3, column) + "]";
}

// The references replaced in column order, each as soon as it is found.
std::optional<std::string> written_in(std::string_view formula, const ReportGrid& grid,
                                      int column_count, int row) {
    std::string result(formula);
    for (int m = 1; m <= column_count; ++m) {
        const std::string reference = reference_to(grid, m);
        if (!contains_ignoring_case(result, reference))
            continue;
        const std::optional<std::string> number = plain_report_number(grid.text(row, m));
        if (!number)
            return std::nullopt;
        replace_all_ignoring_case(result, reference, " " + *number);
    }
    return result;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool is_word_char(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
}

// A title that could match across a number written in before it (it holds a blank and the
// start of a number) or across the marks of a split.
bool could_match_a_number(const std::string& title) {
    for (std::size_t i = 0; i < title.size(); ++i) {
        const unsigned char c = title[i];
        if (c < 0x20)
            return true;
        const char next = i + 1 < title.size() ? title[i + 1] : '\0';
        if (c == ' ' && (is_digit(next) || next == '+' || next == '-' || next == '.'))
            return true;
    }
    return false;
}

std::size_t previous_non_blank(std::string_view shape, std::size_t at) {
    while (at > 0 && shape[at - 1] == ' ')
        --at;
    return at == 0 ? std::string_view::npos : at - 1;
}

std::size_t next_non_blank(std::string_view shape, std::size_t at) {
    return shape.find_first_not_of(' ', at + 1);
}

// Words after which a "/" starts a pattern, not a division.
bool is_operator_word(std::string_view word) {
    static constexpr std::array<std::string_view, 14> kWords{
        "typeof", "void", "in",    "instanceof", "new",   "return", "case",
        "do",     "else", "throw", "yield",      "await", "delete", "of"};
    return std::find(kWords.begin(), kWords.end(), word) != kWords.end();
}

bool divides(std::string_view shape, std::size_t slash) {
    const std::size_t before = previous_non_blank(shape, slash);
    if (before == std::string_view::npos)
        return false;
    const char c = shape[before];
    if (c == kNumber || c == ')' || c == ']')
        return true;
    if (!is_word_char(c))
        return false;
    std::size_t start = before;
    while (start > 0 && is_word_char(shape[start - 1]))
        --start;
    return !is_operator_word(shape.substr(start, before - start + 1));
}

// "=" only in comparisons: no assignment, compound assignment or arrow.
bool compares(std::string_view shape, std::size_t& at) {
    const char before = at > 0 ? shape[at - 1] : '\0';
    const char next = at + 1 < shape.size() ? shape[at + 1] : '\0';
    if (before != '\0' && std::strchr("+-*/%&|^?", before) != nullptr)
        return false;
    if (before == '<' || before == '>')
        return at < 2 || (shape[at - 2] != '<' && shape[at - 2] != '>');
    if (before == '!' || next == '=') {
        while (at + 1 < shape.size() && shape[at + 1] == '=')
            ++at;
        return true;
    }
    return false;
}

// True when an expression of this shape (kNumber where a number goes) gives the same for a
// number written in after a blank as for a name holding it: no strings, patterns, blocks,
// escapes or other than ASCII that could hold the number as text; no assignment, increment,
// deletion or arrow parameter that a name allows and a number refuses; no member name, no
// word or digit run on from the number; no eval that could read the name, no `arguments`
// that could see it handed over, no stack text.
bool numbers_can_be_handed_over(std::string_view shape) {
    for (char c : shape) {
        const auto byte = static_cast<unsigned char>(c);
        if (c != kNumber && (byte < 0x20 || byte >= 0x7f))
            return false;
        if (std::strchr("'\"`\\{}", c) != nullptr)
            return false;
    }
    for (std::string_view banned : {"eval", "arguments", "delete", "Error", "stack", "++", "--"})
        if (shape.find(banned) != std::string_view::npos)
            return false;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        if (shape[i] == '=' && !compares(shape, i))
            return false;
        if (shape[i] == '/' && !divides(shape, i))
            return false;
        if (shape[i] != kNumber)
            continue;
        const std::size_t before = previous_non_blank(shape, i);
        const std::size_t after = next_non_blank(shape, i);
        const char right = i + 1 < shape.size() ? shape[i + 1] : ' ';
        if ((before != std::string_view::npos && shape[before] == '.') || is_word_char(right) ||
            (after != std::string_view::npos && shape[after] == '.'))
            return false;
    }
    return true;
}

} // namespace

std::optional<std::string> substitute_formula_columns(std::string_view formula,
                                                      const ReportGrid& grid, int column_count,
                                                      int row) {
    return FormulaTemplate(formula, grid, column_count).substitute(grid, row);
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

FormulaTemplate::FormulaTemplate(std::string_view formula, const ReportGrid& grid, int column_count)
    : formula_(formula), column_count_(column_count) {
    found_once_ = formula.find_first_of("\x01\x02") == std::string_view::npos; // the marks
    for (int m = 1; m <= column_count && found_once_; ++m)
        found_once_ = !could_match_a_number(grid.text(3, m));
    if (!found_once_)
        return;
    std::string marked(formula);
    for (int m = 1; m <= column_count; ++m) {
        const std::string reference = reference_to(grid, m);
        if (!contains_ignoring_case(marked, reference))
            continue;
        const std::string mark = kOpen + std::to_string(columns_.size()) + kClose;
        replace_all_ignoring_case(marked, reference, mark);
        columns_.push_back(m);
    }
    std::string shape;
    pieces_.push_back({});
    for (std::size_t i = 0; i < marked.size(); ++i) {
        if (marked[i] != kOpen) {
            pieces_.back().text += marked[i];
            shape += marked[i];
            continue;
        }
        const std::size_t close = marked.find(kClose, i);
        pieces_.back().number = std::stoi(marked.substr(i + 1, close - i - 1));
        pieces_.push_back({});
        shape += kNumber;
        i = close;
    }
    if (!numbers_can_be_handed_over(shape))
        return;
    std::vector<std::string> names;
    for (int i = 0; i < number_count(); ++i)
        names.push_back(FormulaEvaluator::number_name(i));
    named_ = expression(names);
}

std::optional<std::string> FormulaTemplate::substitute(const ReportGrid& grid, int row) const {
    if (!found_once_)
        return written_in(formula_, grid, column_count_, row);
    const std::optional<std::vector<std::string>> row_numbers = numbers(grid, row);
    if (!row_numbers)
        return std::nullopt;
    return expression(*row_numbers);
}

std::optional<std::vector<std::string>> FormulaTemplate::numbers(const ReportGrid& grid,
                                                                 int row) const {
    std::vector<std::string> numbers;
    numbers.reserve(columns_.size());
    for (int column : columns_) {
        std::optional<std::string> number = plain_report_number(grid.text(row, column));
        if (!number)
            return std::nullopt;
        numbers.push_back(std::move(*number));
    }
    return numbers;
}

std::string FormulaTemplate::expression(const std::vector<std::string>& numbers) const {
    std::string result;
    for (const Piece& piece : pieces_) {
        result += piece.text;
        if (piece.number >= 0)
            result += " " + numbers[piece.number];
    }
    return result;
}

CompiledFormula::CompiledFormula(std::string_view formula, const ReportGrid& grid, int column_count,
                                 FormulaEvaluator& evaluator, KeepGoing keep_going)
    : template_(formula, grid, column_count), evaluator_(evaluator),
      keep_going_(std::move(keep_going)) {
    if (const std::optional<std::string>& named = template_.expression_with_names())
        prepared_ = evaluator_.prepare(*named, template_.number_count(), keep_going_);
}

std::optional<FormulaCall> CompiledFormula::call_for(const ReportGrid& grid, int row) const {
    if (!prepared_) {
        std::optional<std::string> expression = template_.substitute(grid, row);
        if (!expression)
            return std::nullopt;
        return FormulaCall::of_expression(std::move(*expression));
    }
    const std::optional<std::vector<std::string>> numbers = template_.numbers(grid, row);
    if (!numbers)
        return std::nullopt;
    std::vector<double> values;
    values.reserve(numbers->size());
    for (const std::string& number : *numbers) {
        // Written in, a minus sign can bind otherwise than a value handed over ("-5**2").
        if (number.starts_with('-'))
            return FormulaCall::of_expression(template_.expression(*numbers));
        values.push_back(read_report_number(number));
    }
    return FormulaCall::of_numbers(std::move(values));
}

bool CompiledFormula::evaluate_rows(const ReportGrid& grid, int first, int last, int& cut_offs_left,
                                    const TakeRow& take) {
    std::vector<FormulaCall> calls;
    std::vector<int> call_rows;
    for (int row = first; row <= last; ++row) {
        std::optional<FormulaCall> call = call_for(grid, row);
        if (!call)
            continue;
        calls.push_back(std::move(*call));
        call_rows.push_back(row);
    }
    std::size_t next = 0; // the rows without a call come in their place
    bool interrupted = false;
    evaluator_.run(
        calls,
        [&](std::size_t i, const FormulaResult& result) {
            for (; first + static_cast<int>(next) < call_rows[i]; ++next)
                take(first + static_cast<int>(next), std::nullopt);
            ++next;
            interrupted = result.interrupted;
            take(call_rows[i], result);
        },
        keep_going_, cut_offs_left);
    if (interrupted && first + static_cast<int>(next) <= last) {
        prepared_ = false; // the engine that held it is gone
        return false;
    }
    for (; first + static_cast<int>(next) <= last; ++next)
        take(first + static_cast<int>(next), std::nullopt);
    return !interrupted || evaluator_.start_failure().empty();
}

std::optional<FormulaResult> CompiledFormula::evaluate(const ReportGrid& grid, int row) {
    std::optional<FormulaResult> result;
    int no_cut_offs = 0;
    evaluate_rows(grid, row, row, no_cut_offs,
                  [&](int, const std::optional<FormulaResult>& r) { result = r; });
    return result;
}

} // namespace printing
