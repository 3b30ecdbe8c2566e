#pragma once

#include "common/colour.h"

#include <cstdint>
#include <string>
#include <vector>

// The report grid: a table of cells with merges, ruling, fonts, colours, row heights and print
// settings. Lengths are tenths of a millimetre; font sizes are grid units (points x 3.3).
// Rows and columns are 1-based; a range that reaches past the table is cut at its edge.

namespace printing {

// Alignment codes: 1 + 3 x vertical (top, middle, bottom) + horizontal (left, centre, right).
inline constexpr int kAlignTopLeft = 1;
inline constexpr int kAlignMiddleLeft = 4;
inline constexpr int kAlignMiddleCentre = 5;
inline constexpr int kAlignBottomLeft = 7;

// Ruling bits of a range.
inline constexpr int kRuleLeft = 1;
inline constexpr int kRuleTop = 2;
inline constexpr int kRuleRight = 4;
inline constexpr int kRuleBottom = 8;
inline constexpr int kRuleInnerHorizontal = 16;
inline constexpr int kRuleInnerVertical = 32;
inline constexpr int kRuleAll = 63;

inline constexpr int kDefaultRowHeight = 59;
inline constexpr int kDefaultColumnWidth = 312;
inline constexpr int kDefaultFontSize = 30;

enum class RowKind : std::uint8_t { kHeader, kData, kFooter, kRemark };

struct ReportCell {
    std::string text;
    common::Colour text_colour = common::kBlack;
    common::Colour background = common::kNoColour;
    std::uint16_t face = 0; // index into the grid's faces
    std::int16_t size = kDefaultFontSize;
    std::uint8_t alignment = kAlignTopLeft;
    std::uint8_t edges = 0; // kRuleLeft | kRuleTop | kRuleRight | kRuleBottom of this cell
    bool bold = false;
    // Runs of blanks stand for gaps of half a "中" each (padded page headers and footers).
    bool padded = false;
};

struct CellRange {
    int row = 1;
    int column = 1;
    int rows = 1;
    int columns = 1;
    int last_row() const { return row + rows - 1; }
    int last_column() const { return column + columns - 1; }
    bool contains(int r, int c) const {
        return r >= row && r <= last_row() && c >= column && c <= last_column();
    }
};

struct ReportPrintSettings {
    int paper = 0; // 0..8 of the report's paper list, 0 the printer's default
    bool landscape = false;
    int left = 100;
    int top = 50;
    int right = 100;
    int bottom = 100;
    int page_number_position = 0; // 0 none, 1..3 top left/centre/right, 4..6 bottom
    int rows_per_page = 0;        // data rows per page, 0 automatic
    int scale = 100;              // percent
    bool fit_to_width = false;

    bool operator==(const ReportPrintSettings&) const = default;
};

class ReportGrid {
public:
    // rows x columns blank cells in "宋体" size 30, heights 59 and widths 312.
    ReportGrid(int rows, int columns);

    int row_count() const { return static_cast<int>(heights_.size()); }
    int column_count() const { return static_cast<int>(widths_.size()); }

    void insert_columns(int before, int count);
    void delete_columns(int first, int count);
    void append_rows(int count);
    // False, inserting nothing, for a position beyond the row after the last.
    bool insert_row(int before);
    // Rebuilds the rows in one pass with a blank row after each listed row (ascending; 0 puts
    // one before row 1); returns the new numbers of the inserted rows.
    std::vector<int> insert_rows_after(const std::vector<int>& rows);

    const ReportCell& cell(int row, int column) const;
    const std::string& text(int row, int column) const { return cell(row, column).text; }
    void set_text(int row, int column, std::string text);
    const std::string& face_name(const ReportCell& cell) const { return faces_[cell.face]; }

    void merge(CellRange range);
    const std::vector<CellRange>& merges() const { return merges_; }
    void set_alignment(CellRange range, int code);
    void set_face(CellRange range, const std::string& face);
    void set_font_size(CellRange range, int size);
    void set_bold(CellRange range, bool bold);
    void set_text_colour(CellRange range, common::Colour colour);
    void set_background(CellRange range, common::Colour colour);
    void set_padded(CellRange range, bool padded);
    void add_ruling(CellRange range, int bits);
    void remove_ruling(CellRange range, int bits);
    int font_size(int row, int column) const { return cell(row, column).size; }

    int column_width(int column) const { return widths_[column - 1]; }
    void set_column_width(int column, int width);
    int row_height(int row) const { return heights_[row - 1]; }
    void set_row_heights(int first, int count, int height);
    RowKind row_kind(int row) const { return kinds_[row - 1]; }
    void set_row_kinds(int first, int count, RowKind kind);
    int table_width() const;

    int header_rows() const { return header_rows_; }
    void set_header_rows(int rows) { header_rows_ = rows; }
    const ReportPrintSettings& print_settings() const { return settings_; }
    void set_print_settings(const ReportPrintSettings& settings) { settings_ = settings; }

private:
    ReportCell& at(int row, int column) { return cells_[index(row, column)]; }
    std::size_t index(int row, int column) const {
        return static_cast<std::size_t>(row - 1) * widths_.size() + (column - 1);
    }
    // The range cut at the table's edges; empty (rows or columns 0) when nothing is left.
    CellRange clip(CellRange range) const;
    template <typename Change> void for_each_cell(CellRange range, Change change);
    std::uint16_t face_index(const std::string& face);
    ReportCell blank_cell() const { return ReportCell{}; }

    std::vector<ReportCell> cells_; // row by row
    std::vector<int> widths_;
    std::vector<int> heights_;
    std::vector<RowKind> kinds_;
    std::vector<CellRange> merges_;
    std::vector<std::string> faces_{"宋体"};
    int header_rows_ = 0;
    ReportPrintSettings settings_;
};

} // namespace printing
