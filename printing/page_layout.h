#pragma once

#include "printing/label_template.h"

#include <cstdint>
#include <string>

// The layout of a label sheet run: how many labels fit across and down one sheet, how many
// sheets the run needs and how many whole sheets the start position skips. Pure: the print
// window fills the settings from its boxes, the preview, the job and the page tree read the
// result.

namespace printing {

// The print window's layout state; one record, owned by the window (the job works on a copy).
struct PrintLayout {
    int g_current_page = 1;        // page shown in the preview, 1-based
    int g_setting_label_count = 0; // 1 while the program itself writes the count box
    int g_page_count_result = 0;   // last result of compute_page_layout: pages, 0 or -1
    int g_print_border = 0;
    int g_print_cut_lines = 0;
    int g_print_cut_points = 0;
    int g_landscape = 0;
    // Count and start as read from their boxes; wider than the 32 bits they must fit in, so a
    // typed number too large is seen as such instead of wrapping.
    std::int64_t g_label_count = 0;
    float g_paper_width = 0; // tenths of a millimetre, as typed, before any orientation swap
    float g_paper_height = 0;
    float g_gap_horizontal = 0; // mm
    float g_gap_vertical = 0;
    float g_margin_top = 0;
    float g_margin_left = 0;
    std::int64_t g_start_position = 1; // 1-based slot over all sheets; below 1 counts as 1
    int g_vertical_order = 0;          // 1: fill down the columns first
    int g_mirror = 0;                  // 1: columns counted from the paper's right edge
    int g_columns = 0;
    int g_rows = 0;
    int g_pages = 0;         // pages to show or print, skipped sheets taken off
    int g_skipped_pages = 0; // whole sheets before the start position
    int g_preview_offset_x = 0;
    int g_preview_offset_y = 0;
    int g_page_list_used_up = 0;
    int g_stop_printing = 0;
    int g_print_window_width = 0;
};

// The page settings as the window's boxes give them.
struct PageSettings {
    int print_border = 0;
    int cut_lines = 0;
    int landscape = 0;
    std::int64_t label_count = 0;
    float paper_width = 0; // tenths of a millimetre
    float paper_height = 0;
    float gap_horizontal = 0; // mm
    float gap_vertical = 0;
    float margin_top = 0;
    float margin_left = 0;
    std::int64_t start_position = 0;
    int vertical_order = 0;
    int mirror = 0;
};

// A box's number as a whole count: truncated toward zero, held wide enough that a number too
// large for 32 bits stays too large.
std::int64_t box_count(double number);

// Copies the settings into the layout; the cut points come from the page setup.
void store_page_settings(PrintLayout& layout, const PageSettings& settings, const PageSetup& setup);

// Pages of the run (at least 1), 0 when no label fits on the paper, -1 when the count is below
// 1 or the count and start do not fit in 32 bits. Writes the columns and rows into the layout
// and the page setup, the pages and skipped sheets into the layout.
int compute_page_layout(PrintLayout& layout, const LabelFormat& format, PageSetup& setup);

int get_label_columns(const PrintLayout& layout);
int get_label_rows(const PrintLayout& layout);

// The start position the walks use: below 1 it is 1.
std::int64_t effective_start(const PrintLayout& layout);

// The status message of a layout result.
std::string page_layout_status(int result, const PrintLayout& layout);

} // namespace printing
