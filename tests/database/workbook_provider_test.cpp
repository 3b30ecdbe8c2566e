/*
 * Tests the Excel provider behind AdoConnection and AdoRecordset against workbooks that the tests
 * save and read back directly. Among the behaviours checked: the first row names the fields,
 * numbers make a numeric column, added rows reach the file only when the last holder goes, dates
 * become serial numbers, a sheet stops at kMaxRows rows, and a file in another format does not
 * open. Each test saves first and then calls open(), which connects to the file and binds the
 * recordset to that connection. A last test checks the automation layer's objects, found by
 * ProgID, and its last error.
 */
#include "database/ado_connection.h"
#include "database/ado_recordset.h"
#include "database/excel_check.h"
#include "platform/automation/automation.h"
#include "platform/workbook/workbook_file.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

namespace database {
namespace {

using workbook::Cell;
using workbook::CellFormat;

class WorkbookProvider : public ::testing::Test {
protected:
    void save(const workbook::Workbook& book) {
        std::string error;
        ASSERT_TRUE(workbook::save_workbook(file_, book, error)) << error;
    }
    workbook::Workbook load() {
        std::string error;
        auto book = workbook::load_workbook(file_, error);
        EXPECT_TRUE(book.has_value()) << error;
        return book.value_or(workbook::Workbook{});
    }
    // Must come after save, since the connection reads the file. The recordset is bound here,
    // before any recordset_open.
    void open() {
        connection_.connection_init();
        ASSERT_TRUE(connection_.connection_open_excel(file_.string()))
            << connection_.connection_get_last_error();
        recordset_.recordset_init();
        recordset_.recordset_set_connection(connection_);
    }
    // The recordset goes before the connection it was bound to.
    void TearDown() override {
        recordset_.recordset_destroy();
        connection_.connection_destroy();
    }

    test_support::ScratchFolder scratch_;
    // A non-ASCII file name, so every test also runs the provider on such a path.
    std::filesystem::path file_ = scratch_ / "表.xls";
    AdoConnection connection_;
    AdoRecordset recordset_;
};

TEST_F(WorkbookProvider, TheFirstRowNamesTheFieldsAndNumbersMakeNumericColumns) {
    workbook::Workbook book = workbook::empty_workbook();
    workbook::Sheet& s = book.sheets[0];
    s.cell(0, 0) = {std::string("名称"), CellFormat::kText};
    s.cell(0, 2) = {std::string("数量"), CellFormat::kText};
    s.cell(1, 0) = {std::string("可乐")};
    s.cell(1, 1) = {std::string("12")};
    s.cell(1, 2) = {3.0};
    s.cell(2, 2) = {4.5};
    save(book);
    open();
    ASSERT_TRUE(recordset_.recordset_open("[Sheet1$]", 2));
    EXPECT_EQ(recordset_.recordset_get_field_count(), 3);
    // Column B has no title in row 0, so its name is made from F and its 1-based column number.
    EXPECT_EQ(recordset_.recordset_get_field_name(1), "F2") << "an empty title";
    EXPECT_EQ(recordset_.recordset_get_field_type({.name = "名称"}), 202);
    // Column B holds only the text "12", so it stays a text column like 名称, while 数量 holds 3.0 and
    // 4.5 and so is numeric.
    EXPECT_EQ(recordset_.recordset_get_field_type({.name = "F2"}), 202);
    EXPECT_EQ(recordset_.recordset_get_field_type({.name = "数量"}), 5);
    // Rows 1 and 2; row 2 has a value only in column C.
    EXPECT_EQ(recordset_.recordset_get_record_count(), 2);
    EXPECT_EQ(recordset_.recordset_read_real({.name = "数量"}), 3.0);
    EXPECT_EQ(recordset_.recordset_read_text({.index = 1}), "12");
    recordset_.recordset_move_next();
    // Row 2 has nothing in column A, so the field is NULL and reads as an empty string.
    EXPECT_EQ(recordset_.recordset_read_text({.name = "名称"}), "") << "an empty cell is NULL";
    recordset_.recordset_close();

    // A query in place of a sheet name; fields come in the order of the select list.
    ASSERT_TRUE(recordset_.recordset_open("select [数量], 名称 from [Sheet1$]"));
    EXPECT_EQ(recordset_.recordset_get_field_name(0), "数量");
    EXPECT_FALSE(recordset_.recordset_open("select * from [Nowhere$]"));
    std::vector<std::string> names;
    // empty_workbook holds three sheets, and each is listed with a trailing $.
    EXPECT_EQ(connection_.connection_list_tables(names), 3);
    EXPECT_EQ(names, (std::vector<std::string>{"Sheet1$", "Sheet2$", "Sheet3$"}));
    // This provider keeps no transactions: begin reports level 0 and commit fails.
    EXPECT_EQ(connection_.connection_begin_transaction(), 0);
    EXPECT_FALSE(connection_.connection_commit_transaction());
}

TEST_F(WorkbookProvider, AddedRowsReachTheFileWhenTheLastReferenceGoes) {
    workbook::Workbook book = workbook::empty_workbook();
    book.sheets[0].cell(0, 0) = {std::string("A"), CellFormat::kText};
    book.sheets[0].cell(0, 1) = {std::string("B"), CellFormat::kText};
    save(book);
    open();
    ASSERT_TRUE(recordset_.recordset_open("[Sheet1$]", 2));
    ASSERT_TRUE(recordset_.recordset_add_new());
    ASSERT_TRUE(recordset_.recordset_write_text({.index = 0}, "6901234567892"));
    ASSERT_TRUE(recordset_.recordset_write_text({.index = 1}, "汉字"));
    ASSERT_TRUE(recordset_.recordset_update());
    // After update the row is held in memory only; the file still has just its title row.
    EXPECT_EQ(load().sheets[0].rows.size(), 1u) << "kept in memory until the end";
    recordset_.recordset_destroy(); // without Close
    EXPECT_EQ(load().sheets[0].rows.size(), 1u) << "the connection still holds the rows";
    connection_.connection_destroy();
    const workbook::Workbook back = load();
    EXPECT_EQ(back.sheets[0].at(0, 0), (Cell{std::string("A"), CellFormat::kText}));
    // Text that looks like a number is written as text in general format, not converted.
    EXPECT_EQ(back.sheets[0].at(1, 0), (Cell{std::string("6901234567892"), CellFormat::kGeneral}));
    EXPECT_EQ(back.sheets[0].at(1, 1).value, workbook::CellValue(std::string("汉字")));
    // The save leaves no ".saving" file beside the workbook.
    EXPECT_FALSE(std::filesystem::exists(scratch_ / "表.xls.saving"));
}

TEST_F(WorkbookProvider, ARecordsetThatOutlivesItsConnectionWritesWhenItGoes) {
    save(workbook::empty_workbook());
    open();
    ASSERT_TRUE(recordset_.recordset_open("[Sheet2$]", 2));
    // Once the connection is closed, the recordset alone holds the sheet.
    ASSERT_TRUE(connection_.connection_close());
    ASSERT_TRUE(recordset_.recordset_add_new());
    ASSERT_TRUE(recordset_.recordset_write_text({.index = 0}, "late"));
    recordset_.recordset_destroy(); // the last reference goes, with the row pending
    // The pending row is written below Sheet2's empty title row.
    EXPECT_EQ(load().sheets[1].at(1, 0).value, workbook::CellValue(std::string("late")));
}

TEST_F(WorkbookProvider, DatesAreSerialNumbersWithADateFormat) {
    workbook::Workbook book = workbook::empty_workbook();
    book.sheets[0].cell(0, 0) = {std::string("日期"), CellFormat::kText};
    save(book);
    open();
    ASSERT_TRUE(recordset_.recordset_open("[Sheet1$]", 2));
    ASSERT_TRUE(recordset_.recordset_add_new());
    automation::Date date;
    ASSERT_TRUE(automation::parse_iso_date("2026-12-16", date));
    ASSERT_TRUE(recordset_.recordset_write_date({.index = 0}, date));
    ASSERT_TRUE(recordset_.recordset_close());
    ASSERT_TRUE(connection_.connection_close());
    // Dates are day counts in the 1900 date system: 2026-01-01 is 46023, and adding the 349 days
    // up to December 16 gives 46372.
    EXPECT_EQ(load().sheets[0].at(1, 0), (Cell{46372.0, CellFormat::kDate}));
    // Parses the saved file on its own, apart from the provider, to check the cell's type and
    // number format.
    const test_support::ParsedWorkbook parsed = test_support::parse_excel(file_);
    ASSERT_NE(parsed.find("Sheet1!A2"), nullptr);
    EXPECT_EQ(parsed.find("Sheet1!A2")->type, "Date");
    EXPECT_EQ(parsed.find("Sheet1!A2")->format, "yyyy-mm-dd");

    // The same objects open again after close, and the column now reports a date type.
    ASSERT_TRUE(connection_.connection_open_excel(file_.string()));
    ASSERT_TRUE(recordset_.recordset_open("[Sheet1$]", 2));
    EXPECT_EQ(recordset_.recordset_get_field_type({.index = 0}), 7);
    EXPECT_EQ(recordset_.recordset_read_date({.index = 0}), date);
}

TEST_F(WorkbookProvider, AFullSheetRefusesFurtherRows) {
    workbook::Workbook book = workbook::empty_workbook();
    // Rows 0 to kMaxRows - 2 are filled, so exactly one row is still free.
    for (int r = 0; r < workbook::kMaxRows - 1; ++r)
        book.sheets[0].cell(r, 0) = {std::string(r == 0 ? "title" : "x")};
    save(book);
    open();
    ASSERT_TRUE(recordset_.recordset_open("[Sheet1$]", 2));
    EXPECT_TRUE(recordset_.recordset_add_new());
    EXPECT_TRUE(recordset_.recordset_write_text({.index = 0}, "last"));
    // The second added row would pass kMaxRows; the error text gives the limit as "65,536".
    EXPECT_FALSE(recordset_.recordset_add_new());
    EXPECT_NE(automation::last_error().find("65,536"), std::string::npos);
    EXPECT_TRUE(recordset_.recordset_close());
    EXPECT_TRUE(connection_.connection_close());
    const workbook::Workbook back = load();
    EXPECT_EQ(back.sheets[0].row_count(), workbook::kMaxRows);
    EXPECT_EQ(back.sheets[0].at(workbook::kMaxRows - 1, 0).value,
              workbook::CellValue(std::string("last")));
}

TEST_F(WorkbookProvider, ADamagedOrForeignFileDoesNotOpen) {
    // 2048 bytes that are not a workbook. Opening fails with a format message and leaves the bytes
    // as they were.
    test_support::write_file(file_, std::string(2048, '\x01'));
    connection_.connection_init();
    EXPECT_FALSE(connection_.connection_open_excel(file_.string()));
    EXPECT_NE(connection_.connection_get_last_error().find("not in the expected format"),
              std::string::npos);
    EXPECT_EQ(test_support::read_file(file_), std::string(2048, '\x01'));
}

TEST(AutomationLayer, ObjectsByProgIdWithMembersOfAnyCase) {
    EXPECT_EQ(automation::create_object("Word.Application"), nullptr);
    EXPECT_NE(automation::last_error().find("Word.Application"), std::string::npos);
    // ProgIDs and member names match whatever their case: "adodb.CONNECTION" creates the object,
    // and "commandtimeout" set there is read back as "COMMANDTIMEOUT".
    const automation::ObjectRef connection = automation::create_object("adodb.CONNECTION");
    ASSERT_NE(connection, nullptr);
    EXPECT_TRUE(automation::last_error().empty());
    EXPECT_TRUE(automation::put(connection, "commandtimeout", 9));
    EXPECT_EQ(automation::call(connection, "COMMANDTIMEOUT"), automation::Variant(9));
    // An unknown member gives an empty Variant and names itself in last_error until the next call
    // succeeds.
    EXPECT_TRUE(automation::call(connection, "NoSuchMember").is_empty());
    EXPECT_NE(automation::last_error().find("NoSuchMember"), std::string::npos);
    automation::call(connection, "State");
    EXPECT_TRUE(automation::last_error().empty()) << "cleared by a call that succeeded";
    {
        // While this lives, the ProgID cannot be created; once it goes, creation works again.
        const automation::ScopedWithdrawal withdrawn("ADODB.Connection");
        EXPECT_EQ(automation::create_object("ADODB.Connection"), nullptr);
    }
    EXPECT_NE(automation::create_object("ADODB.Connection"), nullptr);
}

} // namespace
} // namespace database
