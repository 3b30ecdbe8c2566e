/*
 * Turns the typed page settings into a sheet layout. store_page_settings copies the box values
 * into PrintLayout. compute_page_layout checks the count and start, fits columns and rows with
 * labels_across, and derives the page and skipped-sheet counts. page_layout_status turns its
 * result into the status line. Paper sizes are in tenths of a millimetre, while gaps, margins and
 * label sizes are in mm; the work is done in hundredths.
 */
#include "printing/page_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace printing {
namespace {

constexpr std::int64_t kMostCount = std::numeric_limits<std::int32_t>::max();
// Beyond any count or start that can be valid, and far from the edge of 64 bits.
constexpr double kWidestBoxCount = 1e15;

// Labels that fit along one direction of the sheet; none when the label and its gap take no
// room or the margins leave none.
int labels_across(double extent, double margin, double gap, double label) {
    // Pitch is one label plus one gap, in hundredths.
    const double pitch = label * 100 + gap * 100;
    if (pitch <= 0)
        return 0;
    // One gap is added back because the last label needs none after it. For example, paper 21000,
    // margin 5, gap 2 and label 40 give (21000 − 1000 + 200) / 4200 = 4.8, so 4.
    const double fitting = std::trunc((extent - margin * 200 + gap * 100) / pitch);
    // This test also rejects NaN.
    if (!(fitting >= 1))
        return 0;
    return static_cast<int>(std::min(fitting, static_cast<double>(kMostCount)));
}

} // namespace

std::int64_t box_count(double number) {
    // Clamping before the cast keeps huge or infinite box values inside the range of a 64-bit
    // integer.
    if (std::isnan(number))
        return 0;
    return static_cast<std::int64_t>(std::clamp(number, -kWidestBoxCount, kWidestBoxCount));
}

void store_page_settings(PrintLayout& layout, const PageSettings& s, const PageSetup& setup) {
    layout.g_print_border = s.print_border;
    layout.g_print_cut_lines = s.cut_lines;
    layout.g_landscape = s.landscape;
    layout.g_label_count = s.label_count;
    layout.g_paper_width = s.paper_width;
    layout.g_paper_height = s.paper_height;
    layout.g_gap_horizontal = s.gap_horizontal;
    layout.g_gap_vertical = s.gap_vertical;
    layout.g_margin_top = s.margin_top;
    layout.g_margin_left = s.margin_left;
    layout.g_start_position = s.start_position;
    layout.g_vertical_order = s.vertical_order;
    layout.g_mirror = s.mirror;
    // Cut points are the one value taken from the page setup rather than the boxes.
    layout.g_print_cut_points = setup.cut_points;
}

std::int64_t effective_start(const PrintLayout& layout) {
    return std::max<std::int64_t>(layout.g_start_position, 1);
}

int compute_page_layout(PrintLayout& layout, const LabelFormat& format, PageSetup& setup) {
    const std::int64_t count = layout.g_label_count;
    const std::int64_t start = effective_start(layout);
    // The last slot, count + start − 1, must also fit in 32 bits. A start below 1 is checked as 1.
    if (count < 1 || count > kMostCount || start > kMostCount || count + start - 1 > kMostCount)
        return -1;

    double across = static_cast<double>(layout.g_paper_width) * 10;
    double down = static_cast<double>(layout.g_paper_height) * 10;
    // Landscape swaps the directions before fitting.
    if (layout.g_landscape == 1)
        std::swap(across, down);
    layout.g_columns =
        labels_across(across, layout.g_margin_left, layout.g_gap_horizontal, format.width_mm);
    layout.g_rows =
        labels_across(down, layout.g_margin_top, layout.g_gap_vertical, format.height_mm);
    setup.columns = layout.g_columns;
    setup.rows = layout.g_rows;
    // Returning here avoids dividing by zero; the pages and skipped sheets are left as they were.
    if (layout.g_columns == 0 || layout.g_rows == 0)
        return 0;

    const std::int64_t per_page = std::int64_t{layout.g_columns} * layout.g_rows;
    const std::int64_t last = count + start - 1;
    // This is a ceiling division over the last slot used. For example, 24 per page, count 50 and
    // start 30 give last 79 and 4 sheets. One sheet is skipped, so 3 pages.
    const std::int64_t pages = std::max<std::int64_t>((last + per_page - 1) / per_page, 1);
    layout.g_skipped_pages = static_cast<int>((start - 1) / per_page);
    layout.g_pages = static_cast<int>(pages) - layout.g_skipped_pages;
    return layout.g_pages;
}

int get_label_columns(const PrintLayout& layout) {
    return layout.g_columns;
}

int get_label_rows(const PrintLayout& layout) {
    return layout.g_rows;
}

std::string page_layout_status(int result, const PrintLayout& layout) {
    if (result < 0)
        return "打印数量无效！";
    if (result == 0)
        return "警告： 纸张尺寸小于标签尺寸！";
    const auto text = [](std::int64_t n) { return std::to_string(n); };
    // The per-page total is multiplied in 64 bits.
    return "当前设置可以打印 " + text(result) + " 页/每页 " +
           text(std::int64_t{layout.g_columns} * layout.g_rows) + " 个( " + text(layout.g_columns) +
           " 列× " + text(layout.g_rows) + " 行)";
}

} // namespace printing
