#pragma once

#include "printing/formula_evaluator.h"
#include "printing/report_grid.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Formula columns refer to printed columns by their titles in square brackets.

namespace printing {

// Every "[" + title of row 3 + "]" of grid columns 1..column_count (ASCII letters without
// regard to case) becomes a blank and the number of that column's cell in `row`, written as the
// decimal literal plain_report_number gives ("05" as 5, never an octal or a syntax error).
// Empty when a referenced cell is not wholly a number; a reference to no column stays, so it
// fails later.
std::optional<std::string> substitute_formula_columns(std::string_view formula,
                                                      const ReportGrid& grid, int column_count,
                                                      int row);

// The formula with every bracketed reference replaced by " 5", to check it at entry; empty
// when a "[" has no "]" after it.
std::optional<std::string> build_formula_test_expression(std::string_view formula);

// A formula with its references found once, as substitute_formula_columns finds them; each
// row then only fills in its numbers.
class FormulaTemplate {
public:
    FormulaTemplate(std::string_view formula, const ReportGrid& grid, int column_count);

    // What substitute_formula_columns gives for `row`.
    std::optional<std::string> substitute(const ReportGrid& grid, int row) const;

    // Where the numbers can be handed to the expression instead of written in (the formula
    // cannot tell the difference): the expression reading FormulaEvaluator::number_name(i) in
    // place of the i-th number, and the numbers of a row.
    const std::optional<std::string>& expression_with_names() const { return named_; }
    std::optional<std::vector<std::string>> numbers(const ReportGrid& grid, int row) const;
    std::string expression(const std::vector<std::string>& numbers) const;
    int number_count() const { return static_cast<int>(columns_.size()); }

private:
    // Literal text, then the number with index `number` (none for -1).
    struct Piece {
        std::string text;
        int number = -1;
    };

    std::string formula_;
    int column_count_ = 0;
    bool found_once_ = true;    // false: a title could match across a number written in
    std::vector<int> columns_;  // the referenced columns, one per number
    std::vector<Piece> pieces_; // when found_once_
    std::optional<std::string> named_;
};

// A formula column's formula, read once and compiled once where its numbers can be handed over.
class CompiledFormula {
public:
    // `keep_going` is asked while the evaluator waits (see FormulaEvaluator).
    CompiledFormula(std::string_view formula, const ReportGrid& grid, int column_count,
                    FormulaEvaluator& evaluator, KeepGoing keep_going = {});

    // The formula's results for the rows first..last, handed over row by row as they come:
    // none for a row whose referenced cell holds no plain number. A row whose evaluation is cut
    // off gets an interrupted result and the rows after it go on while `cut_offs_left` allows
    // (see FormulaEvaluator::run). False when the evaluations ended early: the caller
    // stopped, the program cannot be started, or no cut-offs were left.
    using TakeRow = std::function<void(int row, const std::optional<FormulaResult>& result)>;
    bool evaluate_rows(const ReportGrid& grid, int first, int last, int& cut_offs_left,
                       const TakeRow& take);

    // The formula's result for one row.
    std::optional<FormulaResult> evaluate(const ReportGrid& grid, int row);

private:
    std::optional<FormulaCall> call_for(const ReportGrid& grid, int row) const;

    FormulaTemplate template_;
    FormulaEvaluator& evaluator_;
    KeepGoing keep_going_;
    bool prepared_ = false;
};

} // namespace printing
