#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace common {

// Rows of text cells (UTF-8) for long lists. A row is one run of bytes, its cell lengths
// followed by its texts, written into large blocks; a row costs its texts and a few bytes,
// not an object per cell. The blocks never move, so growing the list copies only the row
// positions.
class CompactRows {
public:
    explicit CompactRows(int columns) : columns_(columns) {}

    int columns() const { return columns_; }
    int size() const { return static_cast<int>(rows_.size()); }
    // The text of a cell; empty for a column the rows do not have.
    std::string_view cell(int row, int column) const;

    // Cells beyond the columns are dropped; missing ones are empty.
    void append(std::span<const std::string_view> cells);
    void replace(int row, std::span<const std::string_view> cells);
    // The row's bytes stay in their block until the rows are cleared.
    void remove(int row);
    // Gives all memory back.
    void clear();

    // Room for this many rows in all without moving the row positions.
    void reserve(int rows) { rows_.reserve(static_cast<std::size_t>(std::max(rows, 0))); }

private:
    struct Place {
        std::uint32_t block;
        std::uint32_t offset;
    };
    struct Block {
        std::unique_ptr<char[]> bytes;
        std::size_t size;
        std::size_t used;
    };

    Place write(std::span<const std::string_view> cells);
    char* room_for(std::size_t bytes, Place& place);

    int columns_;
    std::vector<Place> rows_;
    std::vector<Block> blocks_;
};

} // namespace common
