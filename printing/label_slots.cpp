/*
 * Works out which labels a page of a sheet run holds and where each one sits on the sheet.
 * page_labels gets the page's label numbers and slots by arithmetic alone. labels_on_page walks
 * those slots, turning each into a row and column with place_of and then into an origin with
 * origin_x and origin_y. code_of_label picks the code a label prints. All of them read the
 * columns, rows and skipped sheets that compute_page_layout writes, so it must run first.
 */
#include "printing/label_slots.h"

#include <algorithm>

namespace printing {
namespace {

struct SlotPlace {
    int row;
    int column;
};

// Row order fills along the rows first, column order down the columns.
SlotPlace place_of(const PrintLayout& layout, std::int64_t slot) {
    // Slots are 1-based, so the index is 0-based. Take 3 columns and 2 rows with slot 5, giving
    // index 4. Row order puts it at row 2, column 2. Column order puts it at row 1, column 3.
    const std::int64_t index = slot - 1;
    // Only the value 1 selects column order; any other value fills rows first.
    if (layout.g_vertical_order == 1)
        return {static_cast<int>(index % layout.g_rows) + 1,
                static_cast<int>(index / layout.g_rows) + 1};
    return {static_cast<int>(index / layout.g_columns) + 1,
            static_cast<int>(index % layout.g_columns) + 1};
}

// With mirror, column 1 is the rightmost and the left margin is measured from the right edge.
float origin_x(const PrintLayout& layout, const LabelFormat& format, int column) {
    // Gap and label width are in mm, and the result is in hundredths. For example, margin 5, width
    // 40, gap 2 and column 3 without mirror give 500 + 2 × 42 × 100 = 8900.
    const double width = format.width_mm;
    const double pitch = width + static_cast<double>(layout.g_gap_horizontal);
    const double margin = static_cast<double>(layout.g_margin_left) * 100;
    if (layout.g_mirror != 1)
        return static_cast<float>(margin + (column - 1) * pitch * 100);
    // Paper sizes are in tenths of a millimetre, so ×10 gives hundredths. Landscape takes the
    // height as the width across, as compute_page_layout does. With mirror, paper 2100 and column
    // 1 give 21000 − 500 − 4000 = 16500, the left edge of the rightmost label.
    const double across = static_cast<double>(layout.g_landscape == 1 ? layout.g_paper_height
                                                                      : layout.g_paper_width) *
                          10;
    return static_cast<float>(across - margin - (width + pitch * (column - 1)) * 100);
}

float origin_y(const PrintLayout& layout, const LabelFormat& format, int row) {
    const double pitch =
        static_cast<double>(format.height_mm) + static_cast<double>(layout.g_gap_vertical);
    // Rows are never mirrored: the top margin plus whole pitches of label height and gap, in
    // hundredths.
    return static_cast<float>(static_cast<double>(layout.g_margin_top) * 100 +
                              (row - 1) * pitch * 100);
}

} // namespace

PageLabels page_labels(const PrintLayout& layout, int page) {
    // This guard also keeps place_of from dividing by zero, since labels_on_page only walks slots
    // that this function returns.
    if (layout.g_columns < 1 || layout.g_rows < 1 || page < 1)
        return {};
    const std::int64_t per_page = std::int64_t{layout.g_columns} * layout.g_rows;
    // Counts every slot on earlier sheets, the skipped ones included. Take 6 per page, start 10
    // and count 5, with one skipped sheet. Page 1 has 6 slots before it, first 4, last 6 and
    // labels 1..3. Page 2 has 12 before it, slots 1..2 and labels 4..5.
    const std::int64_t slots_before = (std::int64_t{page} + layout.g_skipped_pages - 1) * per_page;
    const std::int64_t start = effective_start(layout);
    // Label number n sits in slot n + start - 1 of the run.
    const std::int64_t first = std::max<std::int64_t>(1, start - slots_before);
    const std::int64_t last =
        std::min<std::int64_t>(per_page, layout.g_label_count + start - 1 - slots_before);
    // A page past the end of the run gets an empty range.
    if (last < first)
        return {};
    return {.first_label = static_cast<int>(slots_before + first - start + 1),
            .first_slot = static_cast<int>(first),
            .count = static_cast<int>(last - first + 1)};
}

std::vector<LabelSlot> labels_on_page(const PrintLayout& layout, const LabelFormat& format,
                                      int page) {
    const PageLabels on_page = page_labels(layout, page);
    std::vector<LabelSlot> labels;
    labels.reserve(static_cast<std::size_t>(on_page.count));
    for (int k = 0; k < on_page.count; ++k) {
        const SlotPlace place = place_of(layout, on_page.first_slot + k);
        labels.push_back({.label_number = on_page.first_label + k,
                          .slot = on_page.first_slot + k,
                          .origin_x = origin_x(layout, format, place.column),
                          .origin_y = origin_y(layout, format, place.row)});
    }
    return labels;
}

// Returns a reference into one of its arguments, so both must outlive its use. Numbers below 1 or
// past the queue fall back to own_code.
const std::string& code_of_label(int label_number, const std::vector<std::string>& queued_codes,
                                 const std::string& own_code) {
    if (label_number >= 1 && static_cast<std::size_t>(label_number) <= queued_codes.size())
        return queued_codes[static_cast<std::size_t>(label_number) - 1];
    return own_code;
}

} // namespace printing
