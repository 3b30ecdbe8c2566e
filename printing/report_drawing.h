#pragma once

#include "common/draw_target.h"
#include "printing/report_grid.h"
#include "printing/report_pagination.h"

#include <string>

// Draws one page of a paginated report: backgrounds, ruling, texts by their alignment codes,
// merged cells and the page number in the margin. Target units are hundredths of a millimetre.

namespace printing {

// "第 n 页 共 m 页".
std::string report_page_number_text(int page, int pages);

void draw_report_page(common::DrawTarget& target, const ReportGrid& grid,
                      const ReportLayout& layout, int page_index);

// The width in pixels of a list column whose report column, at the given font size (grid
// units), holds the text whole inside its padding; measured on `target`.
int list_width_holding(common::DrawTarget& target, const std::string& text, int font_size);

} // namespace printing
