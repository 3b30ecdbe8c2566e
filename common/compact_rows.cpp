/*
 * Stores each row as one run of bytes: every column's length as a 7-bit varint, then the texts
 * back to back, carved from blocks that room_for appends. write counts a row's exact bytes,
 * reserves them and fills them; cell reads all of a row's lengths to find where one text starts.
 * Rows refer to their bytes by block and offset, so replace and remove change only the row list
 * and leave old bytes in place until clear.
 */
#include "common/compact_rows.h"

#include <algorithm>
#include <cstring>

namespace common {
namespace {

// Large enough that a block holds thousands of rows, small enough that the last one wastes
// little; a longer row gets a block of its own.
constexpr std::size_t kBlockBytes = 1 << 20;

// One byte per 7 bits of the length: 127 needs 1 byte, 300 needs 2.
std::size_t length_bytes(std::size_t length) {
    std::size_t bytes = 1;
    while (length >= 0x80) {
        length >>= 7;
        ++bytes;
    }
    return bytes;
}

// Low 7 bits first, the high bit set on every byte but the last: 300 becomes 0xAC 0x02.
char* put_length(char* out, std::size_t length) {
    while (length >= 0x80) {
        *out++ = static_cast<char>(0x80 | (length & 0x7F));
        length >>= 7;
    }
    *out++ = static_cast<char>(length);
    return out;
}

// Returns the position just after the last byte of the length.
const char* get_length(const char* in, std::size_t& length) {
    length = 0;
    int shift = 0;
    unsigned char byte;
    do {
        byte = static_cast<unsigned char>(*in++);
        length |= static_cast<std::size_t>(byte & 0x7F) << shift;
        shift += 7;
    } while (byte & 0x80);
    return in;
}

} // namespace

std::string_view CompactRows::cell(int row, int column) const {
    if (row < 0 || row >= size() || column < 0 || column >= columns_)
        return {};
    const Place place = rows_[static_cast<std::size_t>(row)];
    const char* in = blocks_[place.block].bytes.get() + place.offset;
    std::size_t before = 0;
    std::size_t length = 0;
    // Every length must be read, even past the wanted column, because the texts start only after
    // the last one; with lengths 3, 5, 2, column 2 starts 8 bytes after them.
    for (int c = 0; c < columns_; ++c) {
        std::size_t each;
        in = get_length(in, each);
        if (c < column)
            before += each;
        else if (c == column)
            length = each;
    }
    return {in + before, length};
}

void CompactRows::append(std::span<const std::string_view> cells) {
    rows_.push_back(write(cells));
}

void CompactRows::replace(int row, std::span<const std::string_view> cells) {
    if (row >= 0 && row < size())
        rows_[static_cast<std::size_t>(row)] = write(cells);
}

void CompactRows::remove(int row) {
    if (row >= 0 && row < size())
        rows_.erase(rows_.begin() + row);
}

void CompactRows::clear() {
    // Swapping with empty vectors frees their storage, which vector::clear would keep.
    std::vector<Place>().swap(rows_);
    std::vector<Block>().swap(blocks_);
}

CompactRows::Place CompactRows::write(std::span<const std::string_view> cells) {
    const std::size_t given = std::min(cells.size(), static_cast<std::size_t>(columns_));
    std::size_t bytes = static_cast<std::size_t>(columns_) - given; // empty cells: one byte
    for (std::size_t c = 0; c < given; ++c)
        bytes += length_bytes(cells[c].size()) + cells[c].size();
    Place place;
    char* out = room_for(bytes, place);
    for (int c = 0; c < columns_; ++c)
        out = put_length(out, static_cast<std::size_t>(c) < given ? cells[c].size() : 0);
    for (std::size_t c = 0; c < given; ++c) {
        if (cells[c].empty())
            continue; // an empty text may have no data pointer at all
        std::memcpy(out, cells[c].data(), cells[c].size());
        out += cells[c].size();
    }
    return place;
}

char* CompactRows::room_for(std::size_t bytes, Place& place) {
    // A row that does not fit in what is left of the last block gets a new block, and that
    // leftover stays unused; a row longer than kBlockBytes gets a block of exactly its size.
    if (blocks_.empty() || blocks_.back().size - blocks_.back().used < bytes) {
        const std::size_t size = std::max(bytes, kBlockBytes);
        blocks_.push_back({std::make_unique_for_overwrite<char[]>(size), size, 0});
    }
    Block& block = blocks_.back();
    place = {static_cast<std::uint32_t>(blocks_.size() - 1),
             static_cast<std::uint32_t>(block.used)};
    block.used += bytes;
    return block.bytes.get() + place.offset;
}

} // namespace common
