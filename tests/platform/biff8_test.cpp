/*
 * Checks the BIFF8 workbook writer and reader, both by round trips and by the exact bytes of
 * records. `records_of` and the u16/u32 helpers split a stream into little-endian records, so
 * layout rules can be checked directly: globals, shared strings split across CONTINUE records, and
 * the EXTSST index. `StreamBuilder` writes streams record by record. It lets the reader be tested
 * on cell records the writer never emits and on damaged or foreign input, which must give no
 * workbook and an error message.
 */
#include "platform/workbook/biff8_reader.h"
#include "platform/workbook/biff8_records.h"
#include "platform/workbook/biff8_writer.h"
#include "platform/workbook/utf16.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace workbook {
namespace {

using namespace biff8;

// `offset` is where the record's four-byte header starts in the whole stream.
struct RawRecord {
    std::uint16_t type;
    std::string body;
    std::size_t offset;
};

// Each record is a u16 type and a u16 body length, then the body. The loop stops when fewer than
// four bytes remain, and a length running past the end gives a shorter body.
std::vector<RawRecord> records_of(const std::string& stream) {
    std::vector<RawRecord> out;
    for (std::size_t at = 0; at + 4 <= stream.size();) {
        const auto u16 = [&](std::size_t i) {
            return static_cast<std::uint16_t>(static_cast<unsigned char>(stream[i]) |
                                              static_cast<unsigned char>(stream[i + 1]) << 8);
        };
        const std::uint16_t length = u16(at + 2);
        out.push_back({u16(at), stream.substr(at + 4, length), at});
        at += 4 + length;
    }
    return out;
}

// No bounds check: callers pass offsets they know lie inside the string.
std::uint16_t u16_at(const std::string& s, std::size_t i) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(s[i]) |
                                      static_cast<unsigned char>(s[i + 1]) << 8);
}

std::uint32_t u32_at(const std::string& s, std::size_t i) {
    return u16_at(s, i) | static_cast<std::uint32_t>(u16_at(s, i + 2)) << 16;
}

Cell text(std::string t, CellFormat f = CellFormat::kGeneral) {
    return {std::move(t), f};
}

// A failed read reports the reader's error and returns an empty workbook, so the test carries on
// and fails on the comparisons.
Workbook read_back(const std::string& stream) {
    std::string error;
    const std::optional<Workbook> book = read_biff8_workbook(stream, error);
    EXPECT_TRUE(book.has_value()) << error;
    return book.value_or(Workbook{});
}

// Covers leading spaces, empty text, digit-only text, accents, doubles, booleans, a value-less
// cell that keeps its format, a repeated text, a date, and the last cell (65535, 255) on the third
// sheet. Whole rows are compared sheet by sheet.
TEST(Biff8Workbook, CellsOfEveryKindReadBackUnchanged) {
    Workbook book = empty_workbook();
    Sheet& first = book.sheets[0];
    first.cell(0, 0) = text("   条码号码", CellFormat::kText);
    first.cell(0, 12) = text("", CellFormat::kText);
    first.cell(1, 0) = text("6901234567892");
    first.cell(1, 1) = text("café");
    first.cell(1, 2) = {2.5, CellFormat::kGeneral};
    first.cell(1, 3) = {true, CellFormat::kGeneral};
    first.cell(2, 5) = {std::monostate{}, CellFormat::kText};
    first.cell(3, 0) = text("6901234567892"); // shared with B2's text
    first.cell(3, 1) = {46007.0, CellFormat::kDate};
    book.sheets[2].cell(65535, 255) = {-1e300, CellFormat::kGeneral};
    book.sheets[1].name = "报表";

    const Workbook back = read_back(biff8_workbook_stream(book));
    ASSERT_EQ(back.sheets.size(), 3u);
    for (std::size_t s = 0; s < 3; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(back.sheets[s].name, book.sheets[s].name);
        EXPECT_EQ(back.sheets[s].rows, book.sheets[s].rows);
    }
}

// The first record must be a BOF for version 0x0600 of type 0x0005.
TEST(Biff8Workbook, GlobalsNameTheUnicodeCodePageTheDefaultFontAndTheTextFormat) {
    const std::string stream = biff8_workbook_stream(empty_workbook());
    const std::vector<RawRecord> records = records_of(stream);
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records[0].type, kBof);
    EXPECT_EQ(u16_at(records[0].body, 0), 0x0600);
    EXPECT_EQ(u16_at(records[0].body, 2), 0x0005);

    std::vector<std::string> sheet_names;
    bool code_page = false, font = false;
    std::vector<std::uint16_t> formats;
    for (const RawRecord& r : records) {
        if (r.type == kCodePage)
            code_page = u16_at(r.body, 0) == 1200;
        if (r.type == kFont) {
            const std::u16string face = u"宋体";
            // The face is compared as four bytes, that is, the two UTF-16 units of the name.
            font = u16_at(r.body, 0) == 240 && r.body[14] == 2 && r.body[15] == 1 &&
                   std::memcmp(r.body.data() + 16, face.data(), 4) == 0;
        }
        if (r.type == kXf)
            formats.push_back(u16_at(r.body, 2));
        // The stored offset must point at a BOF whose type field, two bytes into the body, marks a
        // worksheet. The name's bytes start at body byte 8.
        if (r.type == kBoundSheet) {
            const std::uint32_t at = u32_at(r.body, 0);
            ASSERT_LT(at + 8, stream.size());
            EXPECT_EQ(u16_at(stream, at), kBof);
            EXPECT_EQ(u16_at(stream, at + 6), kWorksheetBof);
            sheet_names.push_back(r.body.substr(8));
        }
    }
    EXPECT_TRUE(code_page);
    EXPECT_TRUE(font);
    // The date XF is the last one, so there are kDateXf + 1 XF records.
    ASSERT_EQ(formats.size(), static_cast<std::size_t>(kDateXf + 1));
    EXPECT_EQ(formats[kDateXf], kDateNumberFormat);
    EXPECT_EQ(formats[kTextXf], 49);
    EXPECT_EQ(formats[kGeneralXf], 0);
    EXPECT_EQ(sheet_names, (std::vector<std::string>{"Sheet1", "Sheet2", "Sheet3"}));
}

// Texts of 1,000 CJK characters (2,003 bytes each in the table) fill the first SST record
// after four strings; the fifth starts in it and continues in a CONTINUE record.
TEST(Biff8Workbook, SharedStringsCrossContinueRecordsBetweenCjkCharacters) {
    Workbook book = empty_workbook();
    std::vector<std::string> texts;
    for (int i = 0; i < 30; ++i) {
        std::string t = "第" + std::to_string(i);
        while (t.size() < 3000)
            t += "条码";
        texts.push_back(t);
        book.sheets[0].cell(i, 0) = text(t);
    }
    const std::string stream = biff8_workbook_stream(book);
    const std::vector<RawRecord> records = records_of(stream);
    std::size_t continues = 0;
    const RawRecord* extsst = nullptr;
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_LE(records[i].body.size(), kMaxRecordBody);
        if (records[i].type == kContinue) {
            ++continues;
            EXPECT_EQ(records[i].body[0], 1) << "a continuation starts with its flag";
        }
        if (records[i].type == kExtSst)
            extsst = &records[i];
    }
    EXPECT_GE(continues, 5u);
    ASSERT_NE(extsst, nullptr);
    // Each bucket points at the header of its first string: a length of its characters.
    const std::size_t per_bucket = u16_at(extsst->body, 0);
    EXPECT_EQ(per_bucket, 8u);
    for (std::size_t b = 0; 2 + 8 * b < extsst->body.size(); ++b) {
        const std::uint32_t at = u32_at(extsst->body, 2 + 8 * b);
        EXPECT_EQ(u16_at(stream, at), utf8_to_utf16(texts[b * per_bucket]).size());
    }

    const Workbook back = read_back(stream);
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(std::get<std::string>(back.sheets[0].at(i, 0).value), texts[i]) << i;
}

TEST(Biff8Workbook, ACjkCharacterSitsRightAtTheContinueBoundary) {
    // One ASCII string sized so that the next CJK string's header ends the SST record with
    // room for exactly one character: its second character opens the CONTINUE record.
    const std::size_t first_length = 8224 - 8 - 3 - 3 - 2;
    Workbook book = empty_workbook();
    book.sheets[0].cell(0, 0) = text(std::string(first_length, 'a'));
    book.sheets[0].cell(1, 0) = text("码号条");
    const std::string stream = biff8_workbook_stream(book);
    const std::vector<RawRecord> records = records_of(stream);
    const auto sst = std::find_if(records.begin(), records.end(),
                                  [](const RawRecord& r) { return r.type == kSst; });
    ASSERT_NE(sst, records.end());
    ASSERT_EQ(sst->body.size(), kMaxRecordBody);
    EXPECT_EQ(sst->body.substr(sst->body.size() - 2), std::string("\x01\x78", 2)); // U+7801
    const RawRecord& next = *(sst + 1);
    ASSERT_EQ(next.type, kContinue);
    EXPECT_EQ(next.body.substr(0, 5), std::string("\x01\xf7\x53\x61\x67", 5)); // 号 条
    EXPECT_EQ(std::get<std::string>(read_back(stream).sheets[0].at(1, 0).value), "码号条");
}

// A small globals part and one sheet, written record by record.
struct StreamBuilder {
    RecordWriter out;
    // Where the BOUNDSHEET offset field sits, patched once the sheet's BOF position is known.
    std::size_t sheet_offset_field = 0;

    // XF 0 uses format 0 and XF 1 uses format 164, defined as "@", so cells written with XF 1 read
    // as text. The +4 steps over the record header to the offset at the start of the BOUNDSHEET
    // body.
    StreamBuilder& globals(const std::vector<std::string_view>& strings = {}) {
        out.add(kBof, Body().u16(0x0600).u16(0x0005).u32(0).u32(0).u32(0).data());
        out.add(kXf, Body().u16(0).u16(0).bytes(std::string(16, '\0')).data());
        out.add(kXf, Body().u16(0).u16(164).bytes(std::string(16, '\0')).data());
        out.add(kFormat, Body().u16(164).unicode(u"@").data());
        sheet_offset_field =
            out.add(kBoundSheet, Body().u32(0).u8(0).u8(0).short_unicode(u"S").data()) + 4;
        if (!strings.empty())
            write_shared_strings(out, strings, static_cast<std::uint32_t>(strings.size()));
        out.add(kEof, "");
        // Patched after the globals EOF, so the offset lands on the worksheet BOF written next.
        out.patch_u32(sheet_offset_field, static_cast<std::uint32_t>(out.position()));
        out.add(kBof, Body().u16(0x0600).u16(0x0010).u32(0).u32(0).u32(0).data());
        return *this;
    }
    StreamBuilder& cell(std::uint16_t type, std::uint16_t row, std::uint16_t column,
                        std::uint16_t xf, const std::string& rest) {
        out.add(type, Body().u16(row).u16(column).u16(xf).bytes(rest).data());
        return *this;
    }
    std::string finish() {
        out.add(kEof, "");
        return out.stream();
    }
};

// RK values are shifted left by two with the flags in the low bits: 0x02 alone gives the integer
// 123, and 0x03 also divides by 100, giving 12345 → 123.45. MULRK gives row 1, first column 0,
// then xf and value pairs, and ends with the last column.
TEST(Biff8Workbook, ReadsTheCellsOtherWritersUse) {
    StreamBuilder b;
    b.globals();
    b.cell(kLabel, 0, 0, 1, Body().unicode(u"文字").data());
    b.cell(kRk, 0, 1, 0, Body().u32(123 << 2 | 0x02).data());   // integer 123
    b.cell(kRk, 0, 2, 0, Body().u32(12345 << 2 | 0x03).data()); // 123.45
    b.out.add(kMulRk, Body()
                          .u16(1)
                          .u16(0)
                          .u16(0)
                          .u32(static_cast<std::uint32_t>(-7) << 2 | 2)
                          .u16(1)
                          .u32(0x3FF00000)
                          .u16(2)
                          .data()); // -7 and 1.0, then column 1
    // Formula results: a plain double; a string marked by 0xFFFF in the last two result bytes and
    // taken from the STRING record that follows; and a boolean marked the same way.
    b.cell(kFormula, 2, 0, 0, Body().f64(4.5).u16(0).u32(0).u16(0).data());
    b.cell(kFormula, 2, 1, 0,
           Body().u8(0).u8(0).u8(0).u8(0).u8(0).u8(0).u16(0xFFFF).u16(0).u32(0).u16(0).data());
    b.out.add(kString, Body().unicode(u"结果").data());
    b.cell(kFormula, 2, 2, 0,
           Body().u8(1).u8(0).u8(1).u8(0).u8(0).u8(0).u16(0xFFFF).u16(0).u32(0).u16(0).data());
    b.cell(kBoolErr, 3, 0, 0, Body().u8(0x07).u8(1).data()); // an error value: no cell value
    // MULBLANK on row 3, columns 1 to 2, with XF 1: these cells carry only the text format.
    b.out.add(kMulBlank, Body().u16(3).u16(1).u16(1).u16(1).u16(2).data());
    b.out.add(0x0208, std::string(16, '\0')); // a ROW record is skipped

    const Workbook back = read_back(b.finish());
    ASSERT_EQ(back.sheets.size(), 1u);
    const Sheet& s = back.sheets[0];
    EXPECT_EQ(s.at(0, 0), (Cell{std::string("文字"), CellFormat::kText}));
    EXPECT_EQ(s.at(0, 1).value, CellValue(123.0));
    EXPECT_EQ(s.at(0, 2).value, CellValue(123.45));
    EXPECT_EQ(s.at(1, 0).value, CellValue(-7.0));
    EXPECT_EQ(s.at(1, 1), (Cell{1.0, CellFormat::kText}));
    EXPECT_EQ(s.at(2, 0).value, CellValue(4.5));
    EXPECT_EQ(s.at(2, 1).value, CellValue(std::string("结果")));
    EXPECT_EQ(s.at(2, 2).value, CellValue(true));
    EXPECT_TRUE(s.at(3, 0).empty());
    EXPECT_EQ(s.at(3, 2).format, CellFormat::kText);
}

// Each damaged variant comes from a good stream by changing one field: the high byte of the BOF
// version, the BOF length set to 0x7FFF, or every sheet offset moved far past the end.
TEST(Biff8Workbook, DamagedOrForeignStreamsGiveNoWorkbook) {
    const std::string good = biff8_workbook_stream(empty_workbook());
    std::string biff5 = good;
    biff5[5] = 0x05; // BOF version 0x0500
    std::string long_record = good;
    long_record[2] = '\xff'; // the BOF claims more than a record may hold
    long_record[3] = '\x7f';
    std::string far_sheet = good;
    for (const RawRecord& r : records_of(good))
        if (r.type == kBoundSheet)
            far_sheet.replace(r.offset + 4, 4, std::string("\xff\xff\xff\x0f", 4));

    StreamBuilder missing_string;
    // The table holds one string (index 0), so index 1 is out of range.
    missing_string.globals({"one"}).cell(kLabelSst, 0, 0, 0, Body().u32(1).data());
    StreamBuilder short_table;
    short_table.globals();
    std::string short_sst = short_table.finish();
    {
        // An SST that counts three strings but holds one.
        RecordWriter w;
        w.add(kBof, Body().u16(0x0600).u16(0x0005).u32(0).u32(0).u32(0).data());
        w.add(kSst, Body().u32(3).u32(3).unicode(u"x").data());
        w.add(kEof, "");
        short_sst = w.stream();
    }

    struct Case {
        const char* what;
        std::string stream;
    };
    const std::array<Case, 7> cases{{
        /* 0*/ {"empty", ""},
        /* 1*/ {"cut inside the globals", good.substr(0, 300)},
        /* 2*/ {"BIFF5", biff5},
        /* 3*/ {"record longer than allowed", long_record},
        /* 4*/ {"sheet offset beyond the stream", far_sheet},
        /* 5*/ {"shared string index beyond the table", missing_string.finish()},
        /* 6*/ {"string table shorter than its count", short_sst},
    }};
    // Every case must fail and must also say why.
    for (std::size_t row = 0; row < cases.size(); ++row) {
        SCOPED_TRACE(cases[row].what);
        std::string error;
        EXPECT_FALSE(read_biff8_workbook(cases[row].stream, error).has_value());
        EXPECT_FALSE(error.empty());
    }
}

// A character outside the basic plane takes a surrogate pair and round-trips intact. The invalid
// byte 0xFF becomes U+FFFD.
TEST(Biff8Workbook, Utf16ConversionKeepsCharactersBeyondTheBasicPlane) {
    const std::string text = "码𠀀a";
    EXPECT_EQ(utf8_to_utf16(text), std::u16string(u"码𠀀a"));
    EXPECT_EQ(utf16_to_utf8(utf8_to_utf16(text)), text);
    EXPECT_EQ(utf8_to_utf16("\xff"), std::u16string(u"\uFFFD"));
}

} // namespace
} // namespace workbook
