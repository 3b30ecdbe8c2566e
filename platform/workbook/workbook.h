#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The in-memory workbook that the BIFF8 writer stores and the reader fills: sheets of cells
// holding texts (UTF-8), numbers or logic values, each with its number format.

namespace workbook {

// Rows and columns of one Excel 97-2003 sheet, and the characters of one text cell.
constexpr int kMaxRows = 65536;
constexpr int kMaxColumns = 256;
constexpr std::size_t kMaxTextLength = 32767;

// The characters of a text as a workbook stores them (UTF-16 units).
std::size_t text_length(std::string_view utf8);
bool fits_text_cell(std::string_view utf8);

// kText is the number format "@", kDate a date ("yyyy-mm-dd") over a date serial number.
enum class CellFormat { kGeneral, kText, kDate };

using CellValue = std::variant<std::monostate, std::string, double, bool>;

struct Cell {
    CellValue value;
    CellFormat format = CellFormat::kGeneral;

    bool empty() const { return std::holds_alternative<std::monostate>(value); }
    bool operator==(const Cell&) const = default;
};

struct Sheet {
    std::string name;
    std::vector<std::vector<Cell>> rows; // rows[row][column], 0-based; rows may be short

    // The cell at a 0-based position, or an empty one beyond what the sheet holds.
    const Cell& at(int row, int column) const;
    // The cell at a 0-based position, growing the sheet to reach it.
    Cell& cell(int row, int column);
    int row_count() const { return static_cast<int>(rows.size()); }
    int column_count() const;
};

struct Workbook {
    std::vector<Sheet> sheets;

    // The sheet of that name (compared without regard to ASCII case), or null.
    Sheet* find_sheet(const std::string& name);
};

// A workbook with the empty sheets "Sheet1" to "Sheet3".
Workbook empty_workbook();

} // namespace workbook
