#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The BIFF8 record layer: record numbers, little-endian fields and the record stream with its
// 8,224-byte bodies, as the public description of the Excel 97-2003 binary format gives them.

namespace workbook::biff8 {

enum RecordType : std::uint16_t {
    kFormula = 0x0006,
    kEof = 0x000A,
    kDateMode = 0x0022,
    kFormat = 0x041E,
    kContinue = 0x003C,
    kWindow1 = 0x003D,
    kCodePage = 0x0042,
    kFont = 0x0031,
    kBoundSheet = 0x0085,
    kMulRk = 0x00BD,
    kMulBlank = 0x00BE,
    kXf = 0x00E0,
    kSst = 0x00FC,
    kLabelSst = 0x00FD,
    kExtSst = 0x00FF,
    kDimensions = 0x0200,
    kBlank = 0x0201,
    kNumber = 0x0203,
    kLabel = 0x0204,
    kBoolErr = 0x0205,
    kString = 0x0207,
    kWindow2 = 0x023E,
    kRk = 0x027E,
    kStyle = 0x0293,
    kBof = 0x0809,
};

constexpr std::uint16_t kBiff8Version = 0x0600;
constexpr std::uint16_t kGlobalsBof = 0x0005;
constexpr std::uint16_t kWorksheetBof = 0x0010;
constexpr std::size_t kMaxRecordBody = 8224;
constexpr std::uint16_t kUnicodeCodePage = 1200;
constexpr std::uint16_t kTextNumberFormat = 49;  // built-in "@"
constexpr std::uint16_t kDateNumberFormat = 164; // the first custom format: "yyyy-mm-dd"

// A record body under construction.
class Body {
public:
    Body& u8(std::uint8_t v);
    Body& u16(std::uint16_t v);
    Body& u32(std::uint32_t v);
    Body& f64(double v);
    Body& bytes(std::string_view b);
    // A ShortXLUnicodeString (one-byte length) or XLUnicodeString (two-byte length).
    Body& short_unicode(std::u16string_view text);
    Body& unicode(std::u16string_view text);

    const std::string& data() const { return data_; }
    std::size_t size() const { return data_.size(); }
    void patch_u32(std::size_t offset, std::uint32_t v);

private:
    void characters(std::u16string_view text);
    std::string data_;
};

// Whether a text fits the one-byte ("compressed") character form.
bool fits_compressed(std::u16string_view text);

// The records of a stream, each a 4-byte header and its body.
class RecordWriter {
public:
    // Appends a record and returns the stream offset of its header.
    std::size_t add(std::uint16_t type, std::string_view body);
    std::size_t position() const { return stream_.size(); }
    std::string& stream() { return stream_; }
    void patch_u32(std::size_t offset, std::uint32_t v);

private:
    std::string stream_;
};

// Writes the shared-string table (SST and its CONTINUE records) and then EXTSST. A string
// never splits inside its header; characters split across records, each continuation
// starting with its character-size flag, and never inside a character.
void write_shared_strings(RecordWriter& out, const std::vector<std::string_view>& utf8_strings,
                          std::uint32_t total_references);

} // namespace workbook::biff8
