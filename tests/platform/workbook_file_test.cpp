/*
 * Tests saving and loading workbooks as compound-file .xls. A saved book starts with the
 * compound-file signature, reads back through load_workbook, and parses in the independent
 * parse_excel reader, including strings split across CONTINUE records. Empty, foreign, truncated,
 * cyclic or wrongly named files fail to load with an error message. A failed save leaves any
 * existing file untouched and creates no new one, and cell texts over 32,767 UTF-16 units are
 * refused. u32_at and put_u32 read and patch little-endian header and FAT fields to build damaged
 * files from a good one.
 */
#include "database/excel_check.h"
#include "platform/workbook/compound_file.h"
#include "platform/workbook/workbook_file.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <array>

namespace workbook {
namespace {

using test_support::read_file;
using test_support::write_file;

// Reads four bytes at i as a little-endian number, taking the highest byte first and shifting:
// bytes 01 02 03 04 give 0x04, 0x0403, 0x040302, then 0x04030201. The caller must make sure that i
// + 3 is inside s.
std::uint32_t u32_at(const std::string& s, std::size_t i) {
    std::uint32_t v = 0;
    for (int k = 3; k >= 0; --k)
        v = v << 8 | static_cast<unsigned char>(s[i + k]);
    return v;
}

// Writes v low byte first, the inverse of u32_at; the four bytes must already exist in s.
void put_u32(std::string& s, std::size_t i, std::uint32_t v) {
    for (int k = 0; k < 4; ++k)
        s[i + k] = static_cast<char>(v >> (8 * k) & 0xFF);
}

// A workbook large enough that its stream lives in regular 512-byte sectors.
Workbook sample_book() {
    // The tests below expect empty_workbook to give three sheets, Sheet1 to Sheet3.
    Workbook book = empty_workbook();
    book.sheets[0].cell(0, 0) = {std::string("   条码号码"), CellFormat::kText};
    book.sheets[0].cell(0, 1) = {std::string("  产品名称"), CellFormat::kText};
    for (int r = 1; r <= 300; ++r) {
        // Codes run from 6901234510001 to 6901234510300; with the header row, Sheet1 has 301 rows.
        book.sheets[0].cell(r, 0) = {std::string("69012345") + std::to_string(10000 + r)};
        book.sheets[0].cell(r, 1) = {std::string("可口可乐") + std::to_string(r)};
    }
    // Row 2 and column 3, counted from 0, are cell D3 of Sheet2; kGeneral with a double makes the
    // cell Numeric.
    book.sheets[1].cell(2, 3) = {12.5, CellFormat::kGeneral};
    return book;
}

TEST(WorkbookFile, WrittenWorkbooksReadBackHereAndInAnIndependentReader) {
    test_support::ScratchFolder scratch;
    const auto file = scratch / "报表.xls";
    std::string error;
    ASSERT_TRUE(save_workbook(file, sample_book(), error)) << error;
    // D0 CF 11 E0 starts the compound-file signature.
    EXPECT_EQ(read_file(file).substr(0, 4), "\xD0\xCF\x11\xE0");
    // After a successful save, the .saving temporary is gone.
    EXPECT_FALSE(std::filesystem::exists(scratch / "报表.xls.saving"));

    const std::optional<Workbook> back = load_workbook(file, error);
    ASSERT_TRUE(back.has_value()) << error;
    // sample_book builds the same rows on every call, so a fresh copy serves as the expected
    // value.
    EXPECT_EQ(back->sheets[0].rows, sample_book().sheets[0].rows);

    const test_support::ParsedWorkbook parsed = test_support::parse_excel(file);
    ASSERT_TRUE(parsed.parsed);
    ASSERT_EQ(parsed.sheets.size(), 3u);
    EXPECT_EQ(parsed.sheets[0], (std::pair<std::string, int>("Sheet1", 301)));
    EXPECT_EQ(parsed.sheets[2], (std::pair<std::string, int>("Sheet3", 0)));
    const test_support::ParsedCell* title = parsed.find("Sheet1!A1");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->type, "Text");
    // "@" is the spreadsheet text number format, given to kText cells.
    EXPECT_EQ(title->format, "@");
    EXPECT_EQ(title->value, "   条码号码");
    // B301 is row 300 counted from 0, the last name written in the loop.
    ASSERT_NE(parsed.find("Sheet1!B301"), nullptr);
    EXPECT_EQ(parsed.find("Sheet1!B301")->value, "可口可乐300");
    // A code cell without a format is still written as text, although it is all digits.
    EXPECT_EQ(parsed.find("Sheet1!A2")->type, "Text");
    ASSERT_NE(parsed.find("Sheet2!D3"), nullptr);
    EXPECT_EQ(parsed.find("Sheet2!D3")->type, "Numeric");
    EXPECT_EQ(parsed.find("Sheet2!D3")->value, "12.5");
}

TEST(WorkbookFile, TheIndependentReaderJoinsStringsAcrossContinueRecords) {
    // The second text's first CJK character ends the SST record, the rest opens a CONTINUE.
    Workbook book = empty_workbook();
    // 8224 - 16 = 8208 ASCII letters fill most of the first SST record.
    book.sheets[0].cell(0, 0) = {std::string(8224 - 16, 'a')};
    book.sheets[0].cell(1, 0) = {std::string("码号条")};
    std::string long_text;
    for (int i = 0; i < 5000; ++i)
        long_text += "条";
    // Stored at two bytes a character in UTF-16, the 5000 characters take 10,000 bytes.
    book.sheets[0].cell(2, 0) = {long_text}; // spans two further records
    test_support::ScratchFolder scratch;
    const auto file = scratch / "continue.xls";
    std::string error;
    ASSERT_TRUE(save_workbook(file, book, error)) << error;
    const test_support::ParsedWorkbook parsed = test_support::parse_excel(file);
    ASSERT_TRUE(parsed.parsed);
    ASSERT_NE(parsed.find("Sheet1!A2"), nullptr);
    EXPECT_EQ(parsed.find("Sheet1!A2")->value, "码号条");
    EXPECT_EQ(parsed.find("Sheet1!A3")->value, long_text);
    // The first text reads back at its full 8208 letters.
    EXPECT_EQ(parsed.find("Sheet1!A1")->value.size(), 8224u - 16);
}

TEST(WorkbookFile, DamagedOrForeignFilesDoNotOpen) {
    test_support::ScratchFolder scratch;
    const auto good = scratch / "good.xls";
    std::string error;
    ASSERT_TRUE(save_workbook(good, sample_book(), error)) << error;
    const std::string bytes = read_file(good);

    // Every FAT entry that links sectors points back at its own sector: all chains cycle.
    std::string cyclic = bytes;
    // The header's field at 0x4C holds the number of the first FAT sector, and the 512-byte header
    // comes before sector 0, so sector n starts at (n + 1) * 512: sector 0 starts at byte 512.
    const std::uint32_t fat_sector = u32_at(bytes, 0x4C);
    const std::size_t fat = (fat_sector + 1) * 512u;
    // One 512-byte sector holds 128 four-byte entries; entries from 0xFFFFFFFA up are the format's
    // markers rather than links, so they are left alone.
    for (std::uint32_t i = 0; i < 128; ++i)
        if (u32_at(cyclic, fat + 4 * i) < 0xFFFFFFFA)
            put_u32(cyclic, fat + 4 * i, i);
    std::string wrong_stream;
    // A valid compound file whose only stream is named Book, not Workbook.
    ASSERT_TRUE(write_compound_stream(scratch / "book.xls", "Book", std::string(600, 'x'), error));
    wrong_stream = read_file(scratch / "book.xls");
    std::string garbage_stream;
    ASSERT_TRUE(
        write_compound_stream(scratch / "junk.xls", "Workbook", std::string(5000, '\x09'), error));
    garbage_stream = read_file(scratch / "junk.xls");

    struct Case {
        const char* what;
        std::string bytes;
    };
    const std::array<Case, 6> cases{{
        /* 0*/ {"empty file", ""},
        /* 1*/ {"not a compound file", std::string(4096, 'a')},
        /* 2*/ {"cut short", bytes.substr(0, 1536)},
        /* 3*/ {"cyclic sector chains", cyclic},
        /* 4*/ {"no Workbook stream (an older format)", wrong_stream},
        /* 5*/ {"Workbook stream of no records", garbage_stream},
    }};
    for (std::size_t row = 0; row < cases.size(); ++row) {
        SCOPED_TRACE(cases[row].what);
        const auto file = scratch / ("case" + std::to_string(row) + ".xls");
        write_file(file, cases[row].bytes);
        // Clearing the message first means any message seen comes from this load alone.
        error.clear();
        EXPECT_FALSE(load_workbook(file, error).has_value());
        EXPECT_FALSE(error.empty());
    }
    // A file that does not exist fails as well.
    EXPECT_FALSE(load_workbook(scratch / "missing.xls", error).has_value());
}

TEST(WorkbookFile, AFailedSaveLeavesTheExistingFileAsItWas) {
    test_support::ScratchFolder scratch;
    const auto file = scratch / "a.xls";
    write_file(file, "old contents");
    // A folder already at the temporary's path makes creating the temporary fail, so the save
    // stops before touching a.xls.
    std::filesystem::create_directory(scratch / "a.xls.saving"); // the temporary cannot be made
    std::string error;
    EXPECT_FALSE(save_workbook(file, sample_book(), error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(read_file(file), "old contents");

    Workbook too_long = empty_workbook();
    // A row index of kMaxRows is past the last allowed row, so the save is refused and b.xls is
    // never created.
    too_long.sheets[0].cell(kMaxRows, 0) = {std::string("x")};
    EXPECT_FALSE(save_workbook(scratch / "b.xls", too_long, error));
    EXPECT_FALSE(std::filesystem::exists(scratch / "b.xls"));
}

// Joins piece times over; a count of zero or less gives an empty text.
std::string repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// A cell holds 32,767 characters (UTF-16 units, so a character beyond the BMP counts two):
// up to that the text and the cells after it read back whole; longer texts are refused, and
// no file is left, rather than a count cut to 16 bits shifting every later cell.
TEST(WorkbookFile, TextsUpToACellsLengthAreWrittenAndLongerOnesRefused) {
    struct Case {
        const char* what;
        std::string text;
        bool saved;
    };
    // Row 2: U+1F600 takes two UTF-16 units, so 16383 of them are 32766 units, and 16384 (row 4)
    // are 32768, one too many. In row 5, 70000 cut to 16 bits would be 4464.
    const std::array<Case, 6> cases{{
        /* 0*/ {"32767 letters", std::string(32767, 'a'), true},
        /* 1*/ {"32767 CJK characters", repeated("条", 32767), true},
        /* 2*/ {"16383 characters beyond the BMP", repeated("\U0001F600", 16383), true},
        /* 3*/ {"32768 letters", std::string(32768, 'a'), false},
        /* 4*/ {"16384 characters beyond the BMP", repeated("\U0001F600", 16384), false},
        /* 5*/ {"70000 CJK characters, past 16 bits", repeated("码", 70000), false},
    }};
    test_support::ScratchFolder scratch;
    for (std::size_t row = 0; row < cases.size(); ++row) {
        SCOPED_TRACE(cases[row].what);
        const std::string& text = cases[row].text;
        Workbook book = empty_workbook();
        // The cells before and after the long text show that no later cell shifts.
        book.sheets[0].cell(0, 0) = {std::string("before")};
        book.sheets[0].cell(1, 1) = {text, CellFormat::kText};
        book.sheets[0].cell(2, 0) = {std::string("after")};
        const auto file = scratch / ("case" + std::to_string(row) + ".xls");
        std::string error;
        ASSERT_EQ(save_workbook(file, book, error), cases[row].saved) << error;
        if (!cases[row].saved) {
            // The message counts from 1, so cell(1, 1) is named row 2, column 2.
            EXPECT_NE(error.find("row 2, column 2"), std::string::npos) << error;
            EXPECT_FALSE(std::filesystem::exists(file));
            continue;
        }
        const std::optional<Workbook> own = load_workbook(file, error);
        ASSERT_TRUE(own.has_value()) << error;
        EXPECT_TRUE(own->sheets[0].at(1, 1).value == CellValue(text));
        // The independent reader writes characters beyond the BMP as escapes of their halves.
        const test_support::ParsedWorkbook parsed = test_support::parse_excel(file);
        ASSERT_TRUE(parsed.parsed);
        ASSERT_NE(parsed.find("Sheet1!B2"), nullptr);
        // A first byte of 0xF0 marks the rows of characters beyond the BMP, which the independent
        // reader prints as escapes, so only the other rows are compared as text.
        if (text.front() != '\xF0') {
            EXPECT_TRUE(parsed.find("Sheet1!B2")->value == text);
        }
        ASSERT_NE(parsed.find("Sheet1!A3"), nullptr);
        // "after" in A3 shows that the long text did not shift later cells.
        EXPECT_EQ(parsed.find("Sheet1!A3")->value, "after");
    }
}

} // namespace
} // namespace workbook
