#include "box_texts.h"
#include "common/open_windows.h"
#include "database/batch_add.h"
#include "main_window_stand_in.h"
#include "refused_writes.h"
#include "support/stored_records.h"
#include "window_fixture.h"

#include <array>

namespace database::testing {
namespace {

class BatchAddTest : public WindowFixture {
protected:
    // Runs the add as the login does after the password; keeps the window it opened.
    DatabaseWindow* add(const std::vector<BatchRow>& rows) {
        stand_in_.rows = rows;
        add_checked_batch_codes_to_database(context_, stand_in_);
        // The window is looked up by class name among the open windows, so a null result means the
        // add opened none.
        window_ = qobject_cast<DatabaseWindow*>(common::find_open_window("DatabaseWindow"));
        return window_.data();
    }

    std::vector<std::vector<FieldValue>> stored_records() {
        return test_support::stored_records(context_, scratch_.path());
    }
    std::vector<std::string> stored_codes() {
        return test_support::stored_codes(context_, scratch_.path());
    }

    std::vector<std::string> box_texts() { return take_box_texts(*dialogs_); }

    MainWindowStandIn stand_in_{&main_window_};
};

// Rows default to checked and EAN-13; the braces follow the BatchRow order of code, type, checked.
BatchRow row(const std::string& code, bool checked = true, const char* type = "EAN-13") {
    return {code, type, checked};
}

TEST_F(BatchAddTest, AddsTheCheckedRowsUntilARunOfEqualCodes) {
    const std::string a = "6901234567892", b = "6901234567908", c = "6901234567915";
    struct Case {
        const char* what;
        std::vector<BatchRow> rows;
        std::vector<std::string> stored;
        std::vector<std::string> boxes;
    };
    // A case with expected box texts stores nothing and opens no window. Example "checked, then
    // unchecked equal code": a is stored, the unchecked a repeats it, and the add ends there, so b
    // is never stored.
    const std::vector<Case> cases{
        {"no rows", {}, {}, {"没有要添加的条码！"}},
        {"none checked", {row(a, false), row(b, false)}, {}, {"没有选择要添加的条码！"}},
        {"ten equal rows", std::vector<BatchRow>(10, row(a)), {a}, {}},
        {"unchecked rows skipped", {row(a, false), row(b), row(a, false), row(c)}, {b, c}, {}},
        {"checked, then unchecked equal code", {row(a), row(a, false), row(b)}, {a}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Every table is closed before the file is removed and made again, so each case starts
        // from an empty delivered file with nothing of the previous case still open.
        context_.engine.close_all();
        std::filesystem::remove(barcode_database_file(scratch_.path()));
        ASSERT_TRUE(make_delivered_files(scratch_.path(), context_.settings.database_password));
        DatabaseWindow* window = add(k.rows);
        EXPECT_EQ(box_texts(), k.boxes);
        EXPECT_EQ(stored_codes(), k.stored);
        // Every case that stores nothing must also leave no database window, checked here before
        // the list checks below.
        if (k.stored.empty()) {
            EXPECT_EQ(window, nullptr);
            continue;
        }
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isEnabled());
        EXPECT_EQ(common::find_open_window("ProgressWindow"), nullptr);
        // The list holds exactly the stored codes in file order, and column 1 shows the code.
        ASSERT_EQ(window->controls().list->row_count(), static_cast<int>(k.stored.size()));
        for (std::size_t r = 0; r < k.stored.size(); ++r)
            EXPECT_EQ(cell(*window, static_cast<int>(r), 1), k.stored[r]);
        // After a batch add the count status has no notice appended, unlike the status after
        // opening the window.
        EXPECT_EQ(status_of(*window),
                  " 条码库中有 " + std::to_string(k.stored.size()) + " 个条码记录");
        // The window outlives the add, so each case deletes it before the next one finds windows
        // by name.
        delete window;
    }
}

TEST_F(BatchAddTest, RecordsHoldCodeTypeOfTheirRowAndDateOnly) {
    DatabaseWindow* window =
        add({row("12345670", true, "EAN-8"), row("042100005264", true, "UPC-A")});
    ASSERT_NE(window, nullptr);
    const auto records = stored_records();
    ASSERT_EQ(records.size(), 2u);
    const std::array<const char*, 2> types{"EAN-8", "UPC-A"};
    for (std::size_t r = 0; r < records.size(); ++r) {
        // Fields are numbered from 1, so field p sits at index p - 1 of a record. The code field
        // is skipped, and every field not named here is expected to be empty text.
        for (int p = 1; p <= kBarcodeFieldCount; ++p) {
            SCOPED_TRACE("record " + std::to_string(r) + " field " + std::to_string(p));
            FieldValue expected = std::string();
            if (p == kRenminbi)
                expected = false;
            else if (p == kSymbolTypeText)
                expected = std::string(types[r]);
            else if (p == kEntryDate)
                expected = std::string("2026年12月13日");
            if (p != kCode) {
                EXPECT_EQ(records[r][static_cast<std::size_t>(p) - 1], expected);
            }
        }
        // Columns are field numbers less one: the type, field 3, is column 2, and the entry date,
        // field 9, is column 8.
        EXPECT_EQ(cell(*window, static_cast<int>(r), 2), types[r]);
        EXPECT_EQ(cell(*window, static_cast<int>(r), 8), "2026年12月13日");
    }
}

TEST_F(BatchAddTest, TheDateSearchFindsTheCodesAddedToday) {
    // This record's entry date is earlier than the date the added records get, so the date search
    // must leave it out and list only the two new ones.
    store({{{2, std::string("6901234567892")}, {9, std::string("2026年12月12日")}}});
    DatabaseWindow* window = add({row("12345670", true, "EAN-8"), row("042100005264")});
    ASSERT_NE(window, nullptr);
    window->controls().search_entry_date_button->click();
    ASSERT_EQ(window->controls().list->row_count(), 2);
    EXPECT_EQ(cell(*window, 0, 1), "12345670");
    EXPECT_EQ(cell(*window, 1, 1), "042100005264");
}

TEST_F(BatchAddTest, StopsAtTheFirstFailedWriteAndListsOnlyStoredRecords) {
    DatabaseWindow* window = load_database_window(context_, &main_window_);
    ASSERT_NE(window, nullptr);
    // Inserts whose code field equals the third code are refused, so the first two rows are
    // written and the third fails.
    refuse_writes(context_.engine, "INSERT", "NEW.f2 = '6901234567915'");
    window->add_batch_codes(
        {row("6901234567892"), row("6901234567908"), row("6901234567915"), row("6901234567922")},
        4);
    EXPECT_EQ(box_texts(), std::vector<std::string>{"条码库文件写入失败，资料没有保存！"});
    EXPECT_EQ(stored_codes(), (std::vector<std::string>{"6901234567892", "6901234567908"}));
    EXPECT_EQ(window->controls().list->row_count(), 2);
    // Even after the failed write the window must be enabled again, with one box shown and only
    // the two stored rows listed.
    EXPECT_TRUE(window->isEnabled());
    delete window;
}

} // namespace
} // namespace database::testing
