#include "platform/workbook/biff8_writer.h"

#include "platform/workbook/biff8_records.h"
#include "platform/workbook/utf16.h"

#include <unordered_map>

namespace workbook {
namespace {

using namespace biff8;

constexpr std::uint16_t kTwelvePoints = 240; // in twentieths of a point
constexpr std::uint8_t kGb2312Charset = 134;
constexpr std::uint16_t kStyleXfFlags = 0xFFF5; // locked, style, no parent
constexpr std::uint16_t kCellXfFlags = 0x0001;  // locked, parent style 0
constexpr std::uint8_t kUsesNumberFormat = 0x04;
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

// Texts of all sheets, each once, in the order they first appear.
class SharedStrings {
public:
    std::uint32_t index_of(const std::string& text) {
        ++references_;
        auto [it, added] = index_.try_emplace(text, static_cast<std::uint32_t>(strings_.size()));
        if (added)
            strings_.push_back(utf8_to_utf16(text));
        return it->second;
    }
    const std::vector<std::u16string>& strings() const { return strings_; }
    std::uint32_t references() const { return references_; }

private:
    std::unordered_map<std::string, std::uint32_t> index_;
    std::vector<std::u16string> strings_;
    std::uint32_t references_ = 0;
};

void write_cell(RecordWriter& out, int row, int column, const Cell& cell, SharedStrings& sst) {
    Body b;
    b.u16(static_cast<std::uint16_t>(row)).u16(static_cast<std::uint16_t>(column));
    b.u16(cell.format == CellFormat::kText ? kTextXf : kGeneralXf);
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
    SharedStrings sst;
    std::vector<std::string> sheets;
    for (std::size_t i = 0; i < book.sheets.size(); ++i)
        sheets.push_back(worksheet(book.sheets[i], i == 0, sst));

    RecordWriter out;
    out.add(kBof, bof(kGlobalsBof));
    out.add(kCodePage, Body().u16(kUnicodeCodePage).data());
    out.add(kWindow1, window1());
    out.add(kDateMode, Body().u16(0).data());
    for (int i = 0; i < 4; ++i) // font 4 is never referenced, so four records serve
        out.add(kFont, font());
    for (int i = 0; i < kStyleXfCount; ++i)
        out.add(kXf, xf(0, kStyleXfFlags, 0));
    out.add(kXf, xf(0, kCellXfFlags, 0));
    out.add(kXf, xf(kTextNumberFormat, kCellXfFlags, kUsesNumberFormat));
    out.add(kStyle, Body().u16(0x8000).u8(0).u8(0xFF).data());
    std::vector<std::size_t> sheet_offsets;
    for (const Sheet& sheet : book.sheets) {
        Body b;
        b.u32(0).u8(0).u8(0).short_unicode(utf8_to_utf16(sheet.name));
        sheet_offsets.push_back(out.add(kBoundSheet, b.data()) + 4);
    }
    write_shared_strings(out, sst.strings(), sst.references());
    out.add(kEof, "");
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        out.patch_u32(sheet_offsets[i], static_cast<std::uint32_t>(out.position()));
        out.stream() += sheets[i];
    }
    return std::move(out.stream());
}

} // namespace workbook
