/*
 * Holds the report table as one row-by-row vector of cells with parallel vectors of column widths,
 * row heights and row kinds, plus a list of merged ranges and a table of face names that cells
 * refer to by index. Structural edits rebuild the cell vector and then shift or resize the merges
 * to match. Range edits go through clip and for_each_cell, so any part of a range outside the
 * table is dropped. index() uses widths_.size() as the row stride, so every rebuild must read the
 * old cells before it changes widths_ or heights_.
 */
#include "printing/report_grid.h"

#include <algorithm>
#include <numeric>

namespace printing {
namespace {

// Ranges are inclusive at both ends, so ranges that only touch at an edge do not overlap.
bool overlaps(const CellRange& a, const CellRange& b) {
    return a.row <= b.last_row() && b.row <= a.last_row() && a.column <= b.last_column() &&
           b.column <= a.last_column();
}

} // namespace

// Rows made here are header rows; rows added later by append_rows or insert_rows_after are data
// rows.
ReportGrid::ReportGrid(int rows, int columns)
    : cells_(static_cast<std::size_t>(rows) * columns), widths_(columns, kDefaultColumnWidth),
      heights_(rows, kDefaultRowHeight), kinds_(rows, RowKind::kHeader) {}

void ReportGrid::insert_columns(int before, int count) {
    if (count <= 0)
        return;
    const int old_columns = column_count();
    // A position past the last column appends; the inner loop runs to old_columns + 1 so that this
    // case still places the blanks at the end of each row.
    before = std::clamp(before, 1, old_columns + 1);
    std::vector<ReportCell> cells;
    cells.reserve(static_cast<std::size_t>(row_count()) * (old_columns + count));
    for (int r = 1; r <= row_count(); ++r) {
        for (int c = 1; c <= old_columns + 1; ++c) {
            if (c == before)
                cells.insert(cells.end(), count, blank_cell());
            if (c <= old_columns)
                cells.push_back(std::move(cells_[index(r, c)]));
        }
    }
    cells_ = std::move(cells);
    // Widths change only after the old cells are read, because index() takes its stride from
    // widths_.size().
    widths_.insert(widths_.begin() + (before - 1), count, kDefaultColumnWidth);
    // A merge right of the new columns moves along; one that spans them grows.
    for (CellRange& m : merges_) {
        // Example: a merge over columns 2..4 with 2 columns inserted before 3 becomes 2..6; with
        // them inserted before 2 it becomes 4..6.
        if (m.column >= before)
            m.column += count;
        else if (m.last_column() >= before)
            m.columns += count;
    }
}

void ReportGrid::delete_columns(int first, int count) {
    const int old_columns = column_count();
    // The count is cut to the columns that exist from `first` on, so a `first` past the last
    // column leaves a count of zero or less and nothing changes.
    count = std::min(count, old_columns - first + 1);
    if (first < 1 || count <= 0)
        return;
    std::vector<ReportCell> cells;
    cells.reserve(static_cast<std::size_t>(row_count()) * (old_columns - count));
    for (int r = 1; r <= row_count(); ++r)
        for (int c = 1; c <= old_columns; ++c)
            if (c < first || c >= first + count)
                cells.push_back(std::move(cells_[index(r, c)]));
    widths_.erase(widths_.begin() + (first - 1), widths_.begin() + (first - 1 + count));
    cells_ = std::move(cells);
    for (CellRange& m : merges_) {
        const int last = m.last_column();
        // A merge keeps the columns left of the deleted block and those right of it. Example:
        // merge 4..7 with 3..4 deleted keeps 0 before and 3 after, starts at max(3, 2) = 3 and so
        // covers 3..5. A merge wholly inside the block keeps 0 and is erased below.
        const int kept_before = std::max(0, std::min(last, first - 1) - m.column + 1);
        const int kept_after = std::max(0, last - std::max(m.column, first + count) + 1);
        m.column = m.column < first ? m.column : std::max(first, m.column - count);
        m.columns = kept_before + kept_after;
    }
    std::erase_if(merges_, [](const CellRange& m) { return m.columns <= 0; });
}

void ReportGrid::append_rows(int count) {
    if (count <= 0)
        return;
    // New cells take the ReportCell defaults, the same as blank_cell().
    cells_.resize(cells_.size() + static_cast<std::size_t>(count) * column_count());
    heights_.insert(heights_.end(), count, kDefaultRowHeight);
    kinds_.insert(kinds_.end(), count, RowKind::kData);
}

bool ReportGrid::insert_row(int before) {
    if (before < 1 || before > row_count() + 1)
        return false;
    // Inserting before row 1 means inserting after row 0.
    insert_rows_after({before - 1});
    return true;
}

std::vector<int> ReportGrid::insert_rows_after(const std::vector<int>& rows) {
    std::vector<int> inserted;
    if (rows.empty())
        return inserted;
    const std::size_t columns = widths_.size();
    std::vector<ReportCell> cells;
    cells.reserve(cells_.size() + rows.size() * columns);
    std::vector<int> heights;
    std::vector<RowKind> kinds;
    heights.reserve(heights_.size() + rows.size());
    kinds.reserve(heights.capacity());
    // New merge positions are worked out in a copy from the old ones and installed together with
    // the new cells.
    std::vector<CellRange> moved = merges_;
    auto next = rows.begin();
    auto add_blank_rows = [&](int after) {
        // Every list entry equal to `after` is consumed, so a row listed twice gets two blank rows
        // after it.
        for (; next != rows.end() && *next == after; ++next) {
            cells.insert(cells.end(), columns, blank_cell());
            heights.push_back(kDefaultRowHeight);
            kinds.push_back(RowKind::kData);
            // The new 1-based number of the blank row is the count of rows built so far.
            inserted.push_back(static_cast<int>(heights.size()));
        }
    };
    add_blank_rows(0);
    // row_count() and index() still read the old vectors here; they are replaced only after the
    // loop.
    for (int r = 1; r <= row_count(); ++r) {
        for (std::size_t c = 1; c <= columns; ++c)
            cells.push_back(std::move(cells_[index(r, static_cast<int>(c))]));
        heights.push_back(heights_[r - 1]);
        kinds.push_back(kinds_[r - 1]);
        add_blank_rows(r);
    }
    // Each merge moves down by the rows inserted above it and grows by those inside it.
    for (std::size_t m = 0; m < merges_.size(); ++m) {
        const CellRange& old = merges_[m];
        auto below = [&](int row) {
            // Counts listed rows above `row`, each of which puts a blank row above it. Example:
            // merge 3..5 with rows {1, 3, 5}: below(3) = 1 and below(5) = 2, so it becomes 4..7.
            // The blank row after 5 falls outside the merge.
            return static_cast<int>(std::lower_bound(rows.begin(), rows.end(), row) - rows.begin());
        };
        moved[m].row = old.row + below(old.row);
        moved[m].rows = old.rows + below(old.last_row()) - below(old.row);
    }
    cells_ = std::move(cells);
    heights_ = std::move(heights);
    kinds_ = std::move(kinds);
    merges_ = std::move(moved);
    return inserted;
}

const ReportCell& ReportGrid::cell(int row, int column) const {
    // Row and column must lie in the table; nothing is checked here.
    return cells_[index(row, column)];
}

void ReportGrid::set_text(int row, int column, std::string text) {
    // A position outside the table is ignored.
    if (row >= 1 && row <= row_count() && column >= 1 && column <= column_count())
        at(row, column).text = std::move(text);
}

CellRange ReportGrid::clip(CellRange range) const {
    // Example: on a 10-row table, row 0 with 3 rows becomes row 1 with 2 rows, and row 12 with any
    // count becomes 0 rows.
    const int last_row = std::min(range.last_row(), row_count());
    const int last_column = std::min(range.last_column(), column_count());
    range.row = std::max(range.row, 1);
    range.column = std::max(range.column, 1);
    range.rows = std::max(0, last_row - range.row + 1);
    range.columns = std::max(0, last_column - range.column + 1);
    return range;
}

template <typename Change> void ReportGrid::for_each_cell(CellRange range, Change change) {
    range = clip(range);
    for (int r = range.row; r <= range.last_row(); ++r)
        for (int c = range.column; c <= range.last_column(); ++c)
            change(at(r, c), r, c, range);
}

void ReportGrid::merge(CellRange range) {
    range = clip(range);
    if (range.rows == 0 || range.columns == 0)
        return;
    // A new merge replaces every merge it overlaps; merges_ stays ordered by top row, then left
    // column, which lower_bound needs.
    std::erase_if(merges_, [&](const CellRange& m) { return overlaps(m, range); });
    auto place = std::lower_bound(
        merges_.begin(), merges_.end(), range, [](const CellRange& a, const CellRange& b) {
            return a.row < b.row || (a.row == b.row && a.column < b.column);
        });
    merges_.insert(place, range);
}

void ReportGrid::set_alignment(CellRange range, int code) {
    for_each_cell(range, [&](ReportCell& cell, int, int, const CellRange&) {
        cell.alignment = static_cast<std::uint8_t>(code);
    });
}

std::uint16_t ReportGrid::face_index(const std::string& face) {
    // Faces are only appended and never removed, so an index stays valid; index 0 is the default
    // face.
    auto found = std::find(faces_.begin(), faces_.end(), face);
    if (found != faces_.end())
        return static_cast<std::uint16_t>(found - faces_.begin());
    faces_.push_back(face);
    return static_cast<std::uint16_t>(faces_.size() - 1);
}

void ReportGrid::set_face(CellRange range, const std::string& face) {
    const std::uint16_t face_number = face_index(face);
    for_each_cell(range,
                  [&](ReportCell& cell, int, int, const CellRange&) { cell.face = face_number; });
}

void ReportGrid::set_font_size(CellRange range, int size) {
    for_each_cell(range, [&](ReportCell& cell, int, int, const CellRange&) {
        // The size is held to the range of the cell's 16-bit field.
        cell.size = static_cast<std::int16_t>(std::clamp(size, 1, 32767));
    });
}

void ReportGrid::set_bold(CellRange range, bool bold) {
    for_each_cell(range, [&](ReportCell& cell, int, int, const CellRange&) { cell.bold = bold; });
}

void ReportGrid::set_text_colour(CellRange range, common::Colour colour) {
    for_each_cell(range,
                  [&](ReportCell& cell, int, int, const CellRange&) { cell.text_colour = colour; });
}

void ReportGrid::set_background(CellRange range, common::Colour colour) {
    for_each_cell(range,
                  [&](ReportCell& cell, int, int, const CellRange&) { cell.background = colour; });
}

void ReportGrid::set_padded(CellRange range, bool padded) {
    for_each_cell(range,
                  [&](ReportCell& cell, int, int, const CellRange&) { cell.padded = padded; });
}

namespace {

// The cell edges that the ruling bits of a range mean for the cell at (r, c) in it.
int edges_of(int bits, int r, int c, const CellRange& range) {
    // Outer bits mark only cells on that side of the range. Inner bits mark both cells at each
    // inner boundary: in a 2 x 2 range, kRuleInnerVertical gives the left column a right edge and
    // the right column a left edge.
    int edges = 0;
    if ((bits & kRuleLeft) && c == range.column)
        edges |= kRuleLeft;
    if ((bits & kRuleRight) && c == range.last_column())
        edges |= kRuleRight;
    if ((bits & kRuleTop) && r == range.row)
        edges |= kRuleTop;
    if ((bits & kRuleBottom) && r == range.last_row())
        edges |= kRuleBottom;
    if (bits & kRuleInnerHorizontal) {
        if (r > range.row)
            edges |= kRuleTop;
        if (r < range.last_row())
            edges |= kRuleBottom;
    }
    if (bits & kRuleInnerVertical) {
        if (c > range.column)
            edges |= kRuleLeft;
        if (c < range.last_column())
            edges |= kRuleRight;
    }
    return edges;
}

} // namespace

void ReportGrid::add_ruling(CellRange range, int bits) {
    for_each_cell(range, [&](ReportCell& cell, int r, int c, const CellRange& clipped) {
        // Ruling adds to the edges a cell already has.
        cell.edges |= static_cast<std::uint8_t>(edges_of(bits, r, c, clipped));
    });
}

void ReportGrid::remove_ruling(CellRange range, int bits) {
    for_each_cell(range, [&](ReportCell& cell, int r, int c, const CellRange& clipped) {
        // Only cells inside the range lose edges, so a neighbour outside it keeps its own edge on
        // the shared boundary.
        cell.edges &= static_cast<std::uint8_t>(~edges_of(bits, r, c, clipped));
    });
}

void ReportGrid::set_column_width(int column, int width) {
    // A column outside the table is ignored.
    if (column >= 1 && column <= column_count())
        widths_[column - 1] = width;
}

void ReportGrid::set_row_heights(int first, int count, int height) {
    // The count is measured from `first` even when it is below 1. Example: first -1 with count 3
    // sets only row 1.
    for (int r = std::max(first, 1); r < first + count && r <= row_count(); ++r)
        heights_[r - 1] = height;
}

void ReportGrid::set_row_kinds(int first, int count, RowKind kind) {
    for (int r = std::max(first, 1); r < first + count && r <= row_count(); ++r)
        kinds_[r - 1] = kind;
}

int ReportGrid::table_width() const {
    // The sum of all column widths, in the grid's tenths of a millimetre.
    return std::accumulate(widths_.begin(), widths_.end(), 0);
}

} // namespace printing
