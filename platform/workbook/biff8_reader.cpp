/*
 * Parses a BIFF8 stream in two steps. read_globals walks the globals substream from offset 0 and
 * collects the worksheet names and offsets, the shared strings, each XF's number format and the
 * custom format codes. Then, for each worksheet, a RecordCursor starts at its offset and
 * SheetReader fills the cells. Reader decodes little-endian fields across a record and its
 * CONTINUE parts, and any read past the data throws Damaged, which read_biff8_workbook turns into
 * the error text.
 */
#include "platform/workbook/biff8_reader.h"

#include "platform/workbook/biff8_records.h"
#include "platform/workbook/utf16.h"

#include <bit>
#include <cmath>
#include <map>
#include <stdexcept>

namespace workbook {
namespace {

using namespace biff8;

// This is the only exception type that read_biff8_workbook catches and turns into an error
// message.
struct Damaged : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads little-endian fields from a list of record bodies (a record and its CONTINUE
// records), never past the last one.
class Reader {
public:
    explicit Reader(std::vector<std::string_view> parts) : parts_(std::move(parts)) {}
    explicit Reader(std::string_view body) : parts_{body} {}

    // Steps over parts that are used up, including empty ones, before reading; running out of
    // every part throws.
    std::uint8_t u8() {
        while (part_ < parts_.size() && at_ >= parts_[part_].size()) {
            ++part_;
            at_ = 0;
        }
        if (part_ >= parts_.size())
            throw Damaged("a record ends early");
        return static_cast<std::uint8_t>(parts_[part_][at_++]);
    }
    std::uint16_t u16() { return static_cast<std::uint16_t>(u8() | u8() << 8); }
    std::uint32_t u32() { return u16() | static_cast<std::uint32_t>(u16()) << 16; }
    // The low word is read in its own statement, so it is certain to be read before the high word.
    double f64() {
        const std::uint64_t low = u32();
        return std::bit_cast<double>(low | static_cast<std::uint64_t>(u32()) << 32);
    }
    // Skips byte by byte, so a skip crosses part boundaries and throws if the data runs short.
    void skip(std::size_t n) {
        for (std::size_t i = 0; i < n; ++i)
            u8();
    }
    // True when the current part is used up and a further one follows: characters read there
    // start with a new character-size flag.
    bool at_part_end() const { return part_ + 1 < parts_.size() && at_ >= parts_[part_].size(); }

    // An XLUnicodeString or rich/extended string, continuing across parts.
    std::string unicode(std::size_t length) {
        // Flag bit 0x08 announces a count of rich-text runs, 0x04 the size of an extension, and
        // 0x01 means two-byte characters. The runs (4 bytes each) and the extension follow the
        // characters and are skipped. For example, length 3 with flags 0x01 reads three u16
        // characters.
        std::uint8_t flags = u8();
        const std::uint16_t runs = flags & 0x08 ? u16() : 0;
        const std::uint32_t extension = flags & 0x04 ? u32() : 0;
        std::u16string text;
        text.reserve(length);
        for (std::size_t i = 0; i < length; ++i) {
            // A character that starts in a new part is preceded by a fresh flag byte, so the
            // character size may change in the middle of a string.
            if (at_part_end()) {
                ++part_;
                at_ = 0;
                flags = u8();
            }
            text += flags & 0x01 ? static_cast<char16_t>(u16()) : static_cast<char16_t>(u8());
        }
        skip(4u * runs);
        skip(extension);
        return utf16_to_utf8(text);
    }

private:
    std::vector<std::string_view> parts_;
    std::size_t part_ = 0;
    std::size_t at_ = 0;
};

struct Record {
    std::uint16_t type;
    std::string_view body;
};

// Walks the records of the stream from an offset.
class RecordCursor {
public:
    RecordCursor(std::string_view stream, std::size_t offset) : stream_(stream), at_(offset) {}

    // Fewer than 4 bytes left ends the walk quietly, even without an EOF record. A body must fit
    // both kMaxRecordBody and the stream: at offset 10, a length of 20 in a 30-byte stream needs
    // 34 bytes and throws.
    bool next(Record& record) {
        if (at_ + 4 > stream_.size())
            return false;
        Reader header(stream_.substr(at_, 4));
        record.type = header.u16();
        const std::uint16_t length = header.u16();
        if (length > kMaxRecordBody || at_ + 4 + length > stream_.size())
            throw Damaged("a record runs past the end of the workbook");
        record.body = stream_.substr(at_ + 4, length);
        at_ += 4 + length;
        return true;
    }
    // The following CONTINUE records' bodies.
    std::vector<std::string_view> continues() {
        std::vector<std::string_view> parts;
        Record r;
        std::size_t before = at_;
        while (next(r) && r.type == kContinue) {
            parts.push_back(r.body);
            before = at_;
        }
        at_ = before;
        return parts;
    }

private:
    std::string_view stream_;
    std::size_t at_;
};

struct Globals {
    std::vector<std::pair<std::string, std::uint32_t>> sheets; // name, stream offset
    std::vector<std::string> strings;
    std::vector<std::uint16_t> xf_formats;
    std::map<std::uint16_t, std::string> formats;

    // An XF index beyond those read gives General. A date is built-in format 14 to 17, or a custom
    // code made only of y, m, d and the separators "-/. " that contains a d. For example,
    // "yyyy-mm-dd" is a date, while "mm/yy" (no d) and "hh:mm" (h) stay General.
    CellFormat format_of(std::uint16_t xf) const {
        if (xf >= xf_formats.size())
            return CellFormat::kGeneral;
        const std::uint16_t number_format = xf_formats[xf];
        const auto custom = formats.find(number_format);
        const std::string code = custom != formats.end() ? custom->second : "";
        if (number_format == kTextNumberFormat || code == "@")
            return CellFormat::kText;
        // The built-in date formats, and custom ones of days, months and years only.
        const bool date =
            (number_format >= 14 && number_format <= 17) ||
            (!code.empty() && code.find_first_not_of("yYmMdD-/. ") == std::string::npos &&
             code.find_first_of("dD") != std::string::npos);
        return date ? CellFormat::kDate : CellFormat::kGeneral;
    }
};

// Because of the short-circuit, the kind field is read only when the version matches.
void expect_bof(RecordCursor& cursor, std::uint16_t kind) {
    Record r;
    if (!cursor.next(r) || r.type != kBof)
        throw Damaged("no BIFF record stream");
    Reader body(r.body);
    if (body.u16() != kBiff8Version || body.u16() != kind)
        throw Damaged("not an Excel 97-2003 workbook");
}

// The first u32 (the total reference count) is ignored and the second gives the number of strings.
// The reservation is capped at 1<<20, so a huge claimed count cannot reserve memory before the
// data runs out and throws.
std::vector<std::string> shared_strings(std::string_view first, RecordCursor& cursor) {
    std::vector<std::string_view> parts{first};
    for (std::string_view p : cursor.continues())
        parts.push_back(p);
    Reader reader(parts);
    reader.u32();
    const std::uint32_t unique = reader.u32();
    std::vector<std::string> strings;
    strings.reserve(std::min<std::uint32_t>(unique, 1u << 20));
    for (std::uint32_t i = 0; i < unique; ++i)
        strings.push_back(reader.unicode(reader.u16()));
    return strings;
}

// Reads records until EOF or the end of the stream. The position of an XF record among the XF
// records is its index, which cells later use in format_of.
Globals read_globals(std::string_view stream) {
    RecordCursor cursor(stream, 0);
    expect_bof(cursor, kGlobalsBof);
    Globals g;
    Record r;
    while (cursor.next(r) && r.type != kEof) {
        Reader body(r.body);
        if (r.type == kBoundSheet) {
            // BOUNDSHEET: the stream offset, a skipped byte, the sheet kind and an 8-bit name
            // length; only kind 0 is kept.
            const std::uint32_t offset = body.u32();
            body.u8();
            const std::uint8_t kind = body.u8();
            const std::uint8_t length = body.u8();
            std::string name = body.unicode(length);
            if (kind == 0) // worksheets only
                g.sheets.emplace_back(std::move(name), offset);
        } else if (r.type == kSst) {
            // shared_strings advances the cursor past the CONTINUE records, so this loop never
            // sees them.
            g.strings = shared_strings(r.body, cursor);
        } else if (r.type == kXf) {
            body.u16();
            g.xf_formats.push_back(body.u16());
        } else if (r.type == kFormat) {
            const std::uint16_t index = body.u16();
            g.formats[index] = body.unicode(body.u16());
        }
    }
    return g;
}

// With bit 1 set, the upper 30 bits are a signed integer; otherwise they are the high bits of a
// double whose lower 34 bits are zero. Bit 0 divides by 100. For example, 0x192 gives 100 and
// 0x193 gives 1.0.
double rk_number(std::uint32_t rk) {
    double value = rk & 0x02 ? static_cast<double>(static_cast<std::int32_t>(rk) >> 2)
                             : std::bit_cast<double>(static_cast<std::uint64_t>(rk & ~3u) << 32);
    return rk & 0x01 ? value / 100 : value;
}

class SheetReader {
public:
    SheetReader(const Globals& g, Sheet& sheet) : g_(g), sheet_(sheet) {}

    void read(RecordCursor& cursor) {
        Record r;
        while (cursor.next(r) && r.type != kEof) {
            Reader body(r.body);
            switch (r.type) {
            case kLabelSst:
                label_sst(body);
                break;
            case kLabel:
                label(body);
                break;
            case kNumber:
                number(body);
                break;
            case kRk:
                rk(body);
                break;
            case kMulRk:
                mul_rk(body, r.body.size());
                break;
            case kBoolErr:
                bool_err(body);
                break;
            case kBlank:
                blank(body);
                break;
            case kMulBlank:
                mul_blank(body, r.body.size());
                break;
            case kFormula:
                formula(body);
                break;
            case kString:
                formula_string(body);
                break;
            default:
                break;
            }
        }
    }

private:
    // Remembers the position for a following formula STRING and sets the format even for blank
    // cells.
    Cell& place(int row, int column, std::uint16_t xf) {
        if (row >= kMaxRows || column >= kMaxColumns)
            throw Damaged("a cell lies outside the sheet");
        position_ = {row, column};
        Cell& cell = sheet_.cell(row, column);
        cell.format = g_.format_of(xf);
        return cell;
    }
    // The common cell header: row, column and XF index, in that order.
    Cell& place(Reader& body) {
        const std::uint16_t row = body.u16();
        const std::uint16_t column = body.u16();
        return place(row, column, body.u16());
    }
    void label_sst(Reader& body) {
        Cell& cell = place(body);
        const std::uint32_t index = body.u32();
        if (index >= g_.strings.size())
            throw Damaged("a cell names a missing shared string");
        cell.value = g_.strings[index];
    }
    void label(Reader& body) {
        Cell& cell = place(body);
        cell.value = body.unicode(body.u16());
    }
    void number(Reader& body) {
        Cell& cell = place(body);
        cell.value = body.f64();
    }
    void rk(Reader& body) {
        Cell& cell = place(body);
        cell.value = rk_number(body.u32());
    }
    // The body is row, first column, a 6-byte (xf, rk) pair per cell, then a trailing 2-byte last
    // column, which is not read. A size of 18 gives (18-6)/6 = 2 cells.
    void mul_rk(Reader& body, std::size_t size) {
        const std::uint16_t row = body.u16();
        const std::uint16_t first = body.u16();
        const std::size_t count = size < 6 ? 0 : (size - 6) / 6;
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint16_t xf = body.u16();
            place(row, first + static_cast<int>(i), xf).value = rk_number(body.u32());
        }
    }
    // A value byte is followed by a flag; only flag 0 (a boolean) sets the value, and error codes
    // leave the value as it was.
    void bool_err(Reader& body) {
        Cell& cell = place(body);
        const std::uint8_t value = body.u8();
        if (body.u8() == 0)
            cell.value = value != 0;
    }
    void blank(Reader& body) { place(body); }
    // Each cell is a 2-byte XF index; a size of 12 gives (12-6)/2 = 3 cells.
    void mul_blank(Reader& body, std::size_t size) {
        const std::uint16_t row = body.u16();
        const std::uint16_t first = body.u16();
        const std::size_t count = size < 6 ? 0 : (size - 6) / 2;
        for (std::size_t i = 0; i < count; ++i)
            place(row, first + static_cast<int>(i), body.u16());
    }
    // The cached result is 8 bytes. Unless its last two bytes are both 0xFF, it is a little-endian
    // double. Otherwise byte 0 selects the type: 0 is a text in the next STRING record, 1 a
    // boolean held in byte 2, and 3 an empty text. The rest of the formula record is not read.
    void formula(Reader& body) {
        Cell& cell = place(body);
        std::uint8_t result[8];
        for (auto& b : result)
            b = body.u8();
        // Cleared at every formula, so a STRING record only fills the formula directly before it.
        pending_string_.reset();
        if (result[6] != 0xFF || result[7] != 0xFF) {
            std::uint64_t bits = 0;
            for (int i = 7; i >= 0; --i)
                bits = bits << 8 | result[i];
            cell.value = std::bit_cast<double>(bits);
        } else if (result[0] == 0) {
            pending_string_ = position_; // the text follows in a STRING record
        } else if (result[0] == 1) {
            cell.value = result[2] != 0;
        } else if (result[0] == 3) {
            cell.value = std::string();
        }
    }
    // A STRING record with no pending formula is read past without effect; the pending position is
    // cleared either way.
    void formula_string(Reader& body) {
        if (pending_string_)
            sheet_.cell(pending_string_->first, pending_string_->second).value =
                body.unicode(body.u16());
        pending_string_.reset();
    }

    const Globals& g_;
    Sheet& sheet_;
    std::pair<int, int> position_;
    std::optional<std::pair<int, int>> pending_string_;
};

} // namespace

// Sheets come in BOUNDSHEET order. An offset is checked here only against the stream size, and
// next() bounds everything after it. A damaged sheet throws out of the whole read, so no partial
// workbook is returned.
std::optional<Workbook> read_biff8_workbook(std::string_view stream, std::string& error) {
    try {
        const Globals g = read_globals(stream);
        Workbook book;
        book.sheets.reserve(g.sheets.size());
        for (const auto& [name, offset] : g.sheets) {
            if (offset >= stream.size())
                throw Damaged("a sheet lies outside the workbook");
            book.sheets.push_back({name, {}});
            RecordCursor cursor(stream, offset);
            expect_bof(cursor, kWorksheetBof);
            SheetReader(g, book.sheets.back()).read(cursor);
        }
        return book;
    } catch (const Damaged& e) {
        error = e.what();
        return std::nullopt;
    }
}

} // namespace workbook
