/*
 * Builds the BIFF8 "Workbook" stream for a Workbook. Each sheet is laid out first into its own
 * record stream, and one SharedStrings table is passed through them all so every text cell gets
 * the index of its text. Only then are the globals written (fonts, formats, XFs, a BOUNDSHEET per
 * sheet and the shared-string table), because they need the finished table. The sheet streams are
 * appended after the globals' EOF, and each BOUNDSHEET's offset field is patched with the place
 * where its sheet's BOF lands.
 */
#include "platform/workbook/biff8_writer.h"

#include "platform/workbook/biff8_records.h"
#include "platform/workbook/utf16.h"

#include <bit>

namespace workbook {
namespace {

using namespace biff8;

constexpr std::uint16_t kTwelvePoints = 240; // in twentieths of a point
constexpr std::uint8_t kGb2312Charset = 134;
constexpr std::uint16_t kStyleXfFlags = 0xFFF5; // locked, style, no parent
constexpr std::uint16_t kCellXfFlags = 0x0001;  // locked, parent style 0
constexpr std::uint8_t kUsesNumberFormat = 0x04;
// The style XFs take indexes 0 to 14, so the three cell XFs written after them land at 15, 16 and
// 17. These are the kGeneralXf, kTextXf and kDateXf that cell records name.
constexpr int kStyleXfCount = 15;

std::string bof(std::uint16_t kind) {
    Body b;
    b.u16(kBiff8Version).u16(kind).u16(0x0DBB).u16(0x07CC).u32(0).u32(0x00000006);
    return b.data();
}

std::string font() {
    Body b;
    b.u16(kTwelvePoints).u16(0).u16(0x7FFF).u16(400).u16(0).u8(0).u8(0).u8(kGb2312Charset).u8(0);
    b.short_unicode(u"宋体");
    return b.data();
}

std::string xf(std::uint16_t number_format, std::uint16_t flags, std::uint8_t used) {
    Body b;
    b.u16(0).u16(number_format).u16(flags).u8(0x20).u8(0).u8(0).u8(used);
    b.u32(0).u32(0).u16(0x20C0);
    return b.data();
}

std::string window1() {
    Body b;
    b.u16(0).u16(0).u16(0x3A5C).u16(0x2328).u16(0x0038).u16(0).u16(0).u16(1).u16(0x0258);
    return b.data();
}

std::string window2(bool first) {
    Body b;
    b.u16(first ? 0x06B6 : 0x00B6).u16(0).u16(0).u16(64).u16(0).u16(0).u16(0).u32(0);
    return b.data();
}

std::string dimensions(const Sheet& sheet) {
    Body b;
    b.u32(0).u32(static_cast<std::uint32_t>(sheet.row_count()));
    b.u16(0).u16(static_cast<std::uint16_t>(sheet.column_count())).u16(0);
    return b.data();
}

// Texts of all sheets, each once, in the order they first appear. An open-addressing table
// of indexes keeps a million texts cheap; the texts stay in the workbook's cells.
class SharedStrings {
public:
    // There are twice as many slots as cells, rounded up to a power of two: 1,000 cells give 2,048
    // slots, and none give 16. Each cell adds at most one text, so the table is never more than
    // half full, probing always reaches a free slot, and the mask in index_of works.
    explicit SharedStrings(std::size_t expected)
        : slots_(std::bit_ceil(std::max<std::size_t>(16, expected * 2))) {
        texts_.reserve(expected);
    }
    // Probes linearly from the hash of the text. A free slot means a new text, which is appended
    // and given the next index; a slot whose text matches returns the existing index. Every call
    // counts as a reference, repeats included, for the SST's total.
    std::uint32_t index_of(const std::string& text) {
        ++references_;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = std::hash<std::string_view>{}(text)&mask;; i = (i + 1) & mask) {
            if (slots_[i] == 0) {
                texts_.push_back(text);
                slots_[i] = static_cast<std::uint32_t>(texts_.size());
                return slots_[i] - 1;
            }
            if (texts_[slots_[i] - 1] == text)
                return slots_[i] - 1;
        }
    }
    const std::vector<std::string_view>& texts() const { return texts_; }
    std::uint32_t references() const { return references_; }

private:
    std::vector<std::uint32_t> slots_; // index + 1 into texts_, 0 when free
    // These are views into the cells' own strings, so the workbook must outlive this table.
    std::vector<std::string_view> texts_;
    std::uint32_t references_ = 0;
};

// Cell records are the bulk of a sheet: each is laid out in a small buffer, not a string.
class CellRecord {
public:
    // Lays out the six-byte header that every cell record starts with: row, column, and the XF
    // index of the cell's format.
    CellRecord(int row, int column, const Cell& cell) {
        u16(static_cast<std::uint16_t>(row));
        u16(static_cast<std::uint16_t>(column));
        u16(cell.format == CellFormat::kText   ? kTextXf
            : cell.format == CellFormat::kDate ? kDateXf
                                               : kGeneralXf);
    }
    CellRecord& u16(std::uint16_t v) {
        bytes_[size_++] = static_cast<char>(v & 0xFF);
        bytes_[size_++] = static_cast<char>(v >> 8);
        return *this;
    }
    CellRecord& u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    CellRecord& u8(std::uint8_t v) {
        bytes_[size_++] = static_cast<char>(v);
        return *this;
    }
    CellRecord& f64(double v) {
        const auto bits = std::bit_cast<std::uint64_t>(v);
        return u32(static_cast<std::uint32_t>(bits)).u32(static_cast<std::uint32_t>(bits >> 32));
    }
    std::string_view data() const { return {bytes_, size_}; }

private:
    // The largest body is NUMBER's 6-byte header plus an 8-byte double, 14 bytes in all, so 16
    // bytes hold any cell record.
    char bytes_[16];
    std::size_t size_ = 0;
};

// An empty cell of General format writes no record. An empty cell with a text or date format still
// gets a BLANK, so its format survives. A logic value goes into BOOLERR, where the second byte 0
// marks a logic value rather than an error.
void write_cell(RecordWriter& out, int row, int column, const Cell& cell, SharedStrings& sst) {
    CellRecord b(row, column, cell);
    if (const auto* text = std::get_if<std::string>(&cell.value)) {
        out.add(kLabelSst, b.u32(sst.index_of(*text)).data());
    } else if (const auto* number = std::get_if<double>(&cell.value)) {
        out.add(kNumber, b.f64(*number).data());
    } else if (const auto* logic = std::get_if<bool>(&cell.value)) {
        out.add(kBoolErr, b.u8(*logic ? 1 : 0).u8(0).data());
    } else if (cell.format != CellFormat::kGeneral) {
        out.add(kBlank, b.data());
    }
}

std::string worksheet(const Sheet& sheet, bool first, SharedStrings& sst) {
    RecordWriter out;
    // Reserves about 14 bytes for each cell position so the stream rarely regrows.
    out.stream().reserve(64 + 14 * sheet.rows.size() * sheet.column_count());
    out.add(kBof, bof(kWorksheetBof));
    out.add(kDimensions, dimensions(sheet));
    for (int r = 0; r < sheet.row_count(); ++r)
        for (int c = 0; c < static_cast<int>(sheet.rows[r].size()); ++c)
            write_cell(out, r, c, sheet.rows[r][c], sst);
    out.add(kWindow2, window2(first));
    out.add(kEof, "");
    return std::move(out.stream());
}

} // namespace

std::string biff8_workbook_stream(const Workbook& book) {
    // Sheets first, so the shared strings are known when the globals are laid out.
    std::size_t cells = 0;
    for (const Sheet& sheet : book.sheets)
        for (const auto& row : sheet.rows)
            cells += row.size();
    SharedStrings sst(cells);
    std::vector<std::string> sheets;
    for (std::size_t i = 0; i < book.sheets.size(); ++i)
        sheets.push_back(worksheet(book.sheets[i], i == 0, sst));

    RecordWriter out;
    std::size_t text_bytes = 0;
    for (std::string_view text : sst.texts())
        text_bytes += 2 * text.size() + 4;
    // The estimate allows two bytes per UTF-8 byte plus four per string, and five bytes, a
    // CONTINUE header and its character-size flag, for about every 8,192 bytes.
    out.stream().reserve(4096 + text_bytes + text_bytes / 8192 * 5);
    out.add(kBof, bof(kGlobalsBof));
    out.add(kCodePage, Body().u16(kUnicodeCodePage).data());
    out.add(kWindow1, window1());
    out.add(kDateMode, Body().u16(0).data());
    for (int i = 0; i < 4; ++i) // font 4 is never referenced, so four records serve
        out.add(kFont, font());
    out.add(kFormat, Body().u16(kDateNumberFormat).unicode(u"yyyy-mm-dd").data());
    for (int i = 0; i < kStyleXfCount; ++i)
        out.add(kXf, xf(0, kStyleXfFlags, 0));
    // These three must stay in this order after the style XFs, since moving one changes the index
    // that every cell record of that format points to.
    out.add(kXf, xf(0, kCellXfFlags, 0));
    out.add(kXf, xf(kTextNumberFormat, kCellXfFlags, kUsesNumberFormat));
    out.add(kXf, xf(kDateNumberFormat, kCellXfFlags, kUsesNumberFormat));
    out.add(kStyle, Body().u16(0x8000).u8(0).u8(0xFF).data());
    std::vector<std::size_t> sheet_offsets;
    for (const Sheet& sheet : book.sheets) {
        Body b;
        b.u32(0).u8(0).u8(0).short_unicode(utf8_to_utf16(sheet.name));
        // The BOUNDSHEET body starts with a zero offset. Its place, the header offset plus the
        // 4-byte header, is kept so it can be patched once the sheet's position is known.
        sheet_offsets.push_back(out.add(kBoundSheet, b.data()) + 4);
    }
    write_shared_strings(out, sst.texts(), sst.references());
    out.add(kEof, "");
    std::size_t total = out.position();
    for (const std::string& sheet : sheets)
        total += sheet.size();
    out.stream().reserve(total);
    // Each sheet's offset is the stream size just before that sheet is appended. If the globals
    // end at 5,000 bytes, the first BOUNDSHEET reads 5,000 and the second reads 5,000 plus the
    // first sheet's size.
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        out.patch_u32(sheet_offsets[i], static_cast<std::uint32_t>(out.position()));
        out.stream() += sheets[i];
    }
    return std::move(out.stream());
}

} // namespace workbook
