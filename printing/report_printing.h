#pragma once

#include "printing/report_grid.h"
#include "printing/report_paper.h"

#include <QPrinter>

// Prints a finished report, page by page, to a printer: paper, PDF and the print preview alike.

namespace printing {

// The default printer's paper; A4 without a default printer.
PaperSize default_report_paper();

// Gives the printer the report's paper, turned as the settings say, with no margins of its own
// (the report keeps its margins itself).
void prepare_report_printer(const ReportGrid& grid, QPrinter& printer, PaperSize default_paper);

// Paginates and draws every page, one at a time, through a painter on the printer.
void print_report(const ReportGrid& grid, QPrinter& printer);

} // namespace printing
