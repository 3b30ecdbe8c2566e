/*
 * Provides the text-length checks and the access, growth and lookup helpers of Sheet and Workbook.
 */
#include "platform/workbook/workbook.h"

#include "platform/workbook/utf16.h"

#include <algorithm>
#include <cctype>

namespace workbook {

// Counts UTF-16 units by converting, so an invalid UTF-8 byte counts as one unit and a character
// above U+FFFF as two.
std::size_t text_length(std::string_view utf8) {
    return utf8_to_utf16(utf8).size();
}

// No UTF-8 text has fewer bytes than UTF-16 units.
bool fits_text_cell(std::string_view utf8) {
    // Tries the byte count first, which skips the conversion for any text of at most 32,767 bytes.
    return utf8.size() <= kMaxTextLength || text_length(utf8) <= kMaxTextLength;
}

const Cell& Sheet::at(int row, int column) const {
    // One shared empty cell serves every position outside the sheet, negative ones included.
    static const Cell kEmpty;
    if (row < 0 || row >= row_count() || column < 0 || column >= static_cast<int>(rows[row].size()))
        return kEmpty;
    return rows[row][column];
}

Cell& Sheet::cell(int row, int column) {
    if (row >= row_count())
        rows.resize(row + 1);
    std::vector<Cell>& cells = rows[row];
    if (column >= static_cast<int>(cells.size()))
        cells.resize(column + 1);
    return cells[column];
}

// Returns the length of the widest row, since rows may differ in length.
int Sheet::column_count() const {
    std::size_t widest = 0;
    for (const auto& cells : rows)
        widest = std::max(widest, cells.size());
    return static_cast<int>(widest);
}

Sheet* Workbook::find_sheet(const std::string& name) {
    const auto same = [&](const Sheet& sheet) {
        // std::equal with both ends also compares lengths, so names of different lengths never
        // match; letters compare through tolower.
        return std::equal(sheet.name.begin(), sheet.name.end(), name.begin(), name.end(),
                          [](char a, char b) { return std::tolower(a) == std::tolower(b); });
    };
    const auto found = std::find_if(sheets.begin(), sheets.end(), same);
    return found == sheets.end() ? nullptr : &*found;
}

Workbook empty_workbook() {
    return Workbook{{{"Sheet1", {}}, {"Sheet2", {}}, {"Sheet3", {}}}};
}

} // namespace workbook
