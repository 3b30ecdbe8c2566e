#pragma once

#include "printing/formula_evaluator.h"
#include "printing/report_grid.h"
#include "printing/report_paper.h"
#include "printing/report_request.h"

#include <string>
#include <vector>

// Builds the report table from a snapshot of the list and the chosen settings: header rows,
// the printed rows, serial and formula columns, totals, ruling, colours, fonts, page header and
// footers, title, remark and print settings.

namespace printing {

// The blank table every build starts from: 3 x 2 cells in "宋体" size 30, heights 59, widths
// 312, margins 100, 50, 100, 100, portrait on the default paper.
ReportGrid blank_report_grid();

struct ReportBuild {
    ReportGrid grid = blank_report_grid();
    std::vector<std::string> errors;  // shown first, caption "错误"
    std::vector<std::string> notices; // shown in this order, caption "提示"
    bool too_wide = false;            // wider than the paper: scale it, or choose again
    bool stopped = false;             // given up when told to stop: no table
};

inline constexpr const char* kHeaderTooLongNotice = "页眉长度超过了列宽，页眉将会打印不完全！";
inline constexpr const char* kFooterTooLongNotice = "页脚长度超过了列宽，页脚将会打印不完全！";

// Formula evaluations cut off in one formula column (each costs a new evaluator process) before
// the rest of that column is left empty. The build's time limit bounds the report as a whole.
inline constexpr int kMostCutOffEvaluations = 5;
// Tells which formula's column was left empty once the cut-offs were used up.
std::string formula_given_up_notice(const FormulaColumn& column);

// `keep_going` is asked between rows and while formulas are evaluated; when it says no, the
// build stops.
ReportBuild build_report_table(const ReportSource& source, const ReportRequest& request,
                               FormulaEvaluator& evaluator, PaperSize default_paper,
                               const KeepGoing& keep_going = {});

// Rules the rows from `first_row` down by line style 1 (full grid), 2 (frames around the first
// row and the rest), 3 (frame and row rules) or 4 (frame and column rules); others add none.
void apply_line_style(ReportGrid& grid, int first_row, int style);

// What the user accepts for a table that is too wide: the template's margins, no page number,
// automatic pages, every length scaled to the paper's printable width.
void fit_report_to_paper_width(ReportGrid& grid);

} // namespace printing
