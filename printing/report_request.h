#pragma once

#include "common/colour.h"

#include <array>
#include <string>
#include <vector>

// What the report prints: the list it comes from and the settings chosen for it.

namespace printing {

// A snapshot of a report-style list at the moment the preview is asked for.
struct ReportSourceColumn {
    std::string title; // as the list holds it, blanks kept
    int pixel_width = 0;
    int alignment = 0; // 0 left, 1 centre, 2 right
};

struct ReportSource {
    std::vector<ReportSourceColumn> columns;
    double font_points = 9;
    bool check_boxes = false;
    std::vector<std::vector<std::string>> rows; // cells per row, in column order
    std::vector<bool> checked;                  // per row, with check boxes
};

struct TitleFont {
    std::string face = "宋体";
    common::Colour colour = common::kBlack;
    bool bold = false;
    int size = 52; // grid units: 16 points x 3.3
};

enum class TotalsMode { kNone, kRecordCount, kStatistics };

// Background colours: 0 none, 1 the built-in scheme, 2 custom rows, 3 custom columns; then the
// title colour and the two alternating colours.
struct ColourChoice {
    int scheme = 0;
    common::Colour title = 0;
    common::Colour odd = 0;
    common::Colour even = 0;
};

struct FormulaColumn {
    std::string name;
    std::string formula;
    bool operator==(const FormulaColumn&) const = default;
};

struct ReportRequest {
    std::string report_title;
    TitleFont title_font;
    std::vector<std::string> header_parts;
    std::vector<std::string> footer_parts;
    std::vector<int> print_columns; // 0-based list columns in print order
    bool serial_column = false;
    int rows_per_page = 0; // data rows per page, 0 automatic
    int line_style = 1;    // 1..4
    int paper = 0;         // 0..8
    bool landscape = false;
    int font_size = 30; // grid units
    TotalsMode totals_mode = TotalsMode::kNone;
    std::vector<std::string> statistics_columns;
    int statistics_decimals = 2;
    bool statistics_thousands = false;
    int formula_decimals = 2;
    bool formula_thousands = false;
    int page_number_position = 0;
    ColourChoice colours;
    std::string remark;
    std::vector<FormulaColumn> custom_columns;
    bool centred = false;
};

} // namespace printing
