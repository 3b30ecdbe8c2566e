/*
 * Drives the main window's database buttons against a real record file made in the scratch program
 * folder, which always starts with one stored EAN-13 code. Each test clicks add, batch add or
 * manage. It feeds passwords and reads message boxes through the fake dialogs, then checks what
 * the DatabaseWindow shows and what the file holds. The tests pin down that incomplete, stored and
 * repeated codes are settled before any password is asked for. A code found stored stops the add
 * with the "data" table of the shared engine still closed.
 */
#include "main_window_fixture.h"

#include "common/open_windows.h"
#include "database/barcode_database.h"
#include "database/database_window.h"
#include "database/login.h"
#include "support/stored_records.h"

#include <QTimer>

namespace generation {
namespace {

namespace fs = std::filesystem;

// kStored is written by the constructor, so every test sees it first in stored_codes; kPassword is
// queued for the fake password prompt and the tests expect the login to accept it.
const std::string kStored = "6901234567892";
constexpr const char* kPassword = "530274";

// The main window with the delivered barcode database in its program folder.
class DatabaseFlowTest : public MainWindowTest {
protected:
    // make_delivered_files has to succeed first, because store opens the file it creates with the
    // same database password.
    DatabaseFlowTest() {
        EXPECT_TRUE(
            database::make_delivered_files(scratch_.path(), context().settings.database_password));
        store(kStored);
    }
    // The engine and window live in globals shared by all tests, so any open database window is
    // deleted and every table closed to keep one test's state out of the next.
    ~DatabaseFlowTest() override {
        delete database_window();
        context().engine.close_all();
    }

    database::DatabaseContext& context() { return globals().g_database; }

    // Writes through its own RecordFileEngine, not context().engine, so the shared engine starts
    // each test unopened and the tests can check that only a button opens it.
    void store(const std::string& code) {
        database::RecordFileEngine engine;
        ASSERT_TRUE(engine.open(database::barcode_database_file(scratch_.path()), "x",
                                context().settings.database_password));
        ASSERT_TRUE(engine.add_record({std::string(), code, std::string("EAN-13")}));
    }

    std::vector<std::string> stored_codes() {
        return test_support::stored_codes(context(), scratch_.path());
    }

    // Looks the window up by object name among the open windows; null means no database window is
    // open.
    static database::DatabaseWindow* database_window() {
        return qobject_cast<database::DatabaseWindow*>(common::find_open_window("DatabaseWindow"));
    }

    void type_digits(int type, const char* digits) {
        choose(c().type_combo, type);
        c().digits_edit->setText(digits);
    }
};

TEST_F(DatabaseFlowTest, SingleAddLooksTheCodeUpBeforeTheLogin) {
    // Incomplete: nothing at all.
    type_digits(symbols::kEan13, "69012345678");
    // Eleven digits are one short of EAN-13's twelve data digits, so the click does nothing: no
    // message and no password prompt.
    c().add_to_database_button->click();
    EXPECT_TRUE(take_box_texts().empty());
    EXPECT_TRUE(dialogs_->password_titles.empty());

    // Stored: the message, no login.
    type_digits(symbols::kEan13, "690123456789");
    // 690123456789 with its check digit 2 is kStored, so the lookup finds it and the add stops
    // before the login.
    c().add_to_database_button->click();
    EXPECT_EQ(take_box_texts(),
              std::vector<std::string>{kStored + " 已经存在，便于管理请不要重复添加！"});
    EXPECT_TRUE(dialogs_->password_titles.empty());
    EXPECT_FALSE(context().engine.is_open("data"));

    // New: the login leads into a prefilled window.
    type_digits(symbols::kEan8, "1234567");
    dialogs_->passwords.push_back(kPassword);
    c().add_to_database_button->click();
    EXPECT_EQ(dialogs_->password_titles.size(), 1u);
    database::DatabaseWindow* window = database_window();
    ASSERT_NE(window, nullptr);
    // Seven EAN-8 digits 1234567 get check digit 0, so the window is filled with the whole
    // eight-digit code.
    EXPECT_EQ(window->controls().code_edit->text(), "12345670");
    EXPECT_EQ(window->controls().type_combo->currentIndex(), symbols::kEan8);
    EXPECT_TRUE(window_->isMinimized());
    EXPECT_TRUE(take_box_texts().empty());

    // Open window: restored and prefilled, without a login; a code longer than the box's
    // length for the window's last type stays whole.
    window->showMinimized();
    // Choosing UPC-E in the window first shows that the 13-digit code sent next is not cut to the
    // shorter box length of the window's last type.
    choose(window->controls().type_combo, symbols::kUpcE);
    window_->showNormal();
    type_digits(symbols::kEan13, "690123456790");
    c().add_to_database_button->click();
    EXPECT_EQ(dialogs_->password_titles.size(), 1u);
    EXPECT_FALSE(window->isMinimized());
    EXPECT_TRUE(window_->isMinimized());
    EXPECT_EQ(window->controls().code_edit->text(), "6901234567908");
    EXPECT_EQ(window->controls().type_combo->currentIndex(), symbols::kEan13);
    EXPECT_TRUE(take_box_texts().empty());
}

TEST_F(DatabaseFlowTest, AQueryWindowRefusesBothAdds) {
    // A shown widget with the object name QueryWindow is enough to refuse both the single add and
    // the batch add, each with the same message and no password prompt.
    QWidget query;
    query.setObjectName("QueryWindow");
    query.show();
    type_digits(symbols::kEan13, "690123456790");
    c().add_to_database_button->click();
    put_rows({"6901234567908"});
    c().batch_add_button->click();
    EXPECT_EQ(take_box_texts(),
              (std::vector<std::string>{"请先关闭查询窗口！！", "请先关闭查询窗口！！"}));
    EXPECT_TRUE(dialogs_->password_titles.empty());
    EXPECT_EQ(database_window(), nullptr);
}

TEST_F(DatabaseFlowTest, ManageDatabaseLogsIn) {
    dialogs_->passwords.push_back(kPassword);
    c().manage_database_button->click();
    ASSERT_NE(database_window(), nullptr);
    EXPECT_EQ(database_window()->controls().list->row_count(), 1);
    EXPECT_TRUE(take_box_texts().empty());
}

TEST_F(DatabaseFlowTest, BatchAddOfARunOfEqualCodesStoresOne) {
    // Ten equal codes in a row store a single record and give one message explaining it.
    put_rows(std::vector<std::string>(10, "6901234567908"));
    dialogs_->passwords.push_back(kPassword);
    c().batch_add_button->click();
    EXPECT_EQ(take_box_texts(),
              std::vector<std::string>{"由于编制的条码是重复的，便于管理实际只添加一条记录！"});
    EXPECT_EQ(stored_codes(), (std::vector<std::string>{kStored, "6901234567908"}));
    ASSERT_NE(database_window(), nullptr);
    EXPECT_EQ(database_window()->controls().list->row_count(), 2);
}

TEST_F(DatabaseFlowTest, StoredCodesAndNonAdjacentRepeatsAreUncheckedBeforeAnyLogin) {
    // A leading minus in put_rows gives an unchecked row, as the expected rows show. The first
    // click unchecks kStored and the later repeat of 6901234567908, shows one message and opens
    // nothing.
    put_rows({kStored, "6901234567908", "-6901234567915", "6901234567908", "6901234567922"});
    c().batch_add_button->click();
    EXPECT_EQ(take_box_texts(),
              std::vector<std::string>{"2 个条码已经在库中存在，便于管理请不要重复添加！\r\n"
                                       "系统已经取消重复的选择！"});
    EXPECT_TRUE(dialogs_->password_titles.empty());
    const std::vector<Row> expected{{kStored, "EAN-13", false},
                                    {"6901234567908", "EAN-13", true},
                                    {"6901234567915", "EAN-13", false},
                                    {"6901234567908", "EAN-13", false},
                                    {"6901234567922", "EAN-13", true}};
    EXPECT_EQ(rows(), expected);
    EXPECT_FALSE(context().engine.is_open("data"));

    // The second click finds nothing stored and adds the checked codes.
    dialogs_->passwords.push_back(kPassword);
    c().batch_add_button->click();
    EXPECT_TRUE(take_box_texts().empty());
    EXPECT_EQ(stored_codes(),
              (std::vector<std::string>{kStored, "6901234567908", "6901234567922"}));
}

TEST_F(DatabaseFlowTest, AMissingDatabaseShowsTwoMessagesAndWritesNothing) {
    // Both failure messages appear, and the window made for the add is deleted later, so deferred
    // deletes are flushed before checking that it is gone; the missing file must not be recreated.
    fs::remove(database::barcode_database_file(scratch_.path()));
    put_rows({"6901234567908"});
    dialogs_->passwords.push_back(kPassword);
    c().batch_add_button->click();
    EXPECT_EQ(take_box_texts(),
              (std::vector<std::string>{"条码库文件打开失败或丢失，请检查或稍后再试！",
                                        "条码库文件打开失败或丢失，请检查或重新安装本软件！"}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(database_window(), nullptr);
    EXPECT_FALSE(fs::exists(database::barcode_database_file(scratch_.path())));
}

TEST_F(DatabaseFlowTest, ClearingTheBatchListDuringTheAddRemovesNoRowUnderIt) {
    std::vector<std::string> codes;
    for (const char* code : {"6901234567908", "6901234567915", "6901234567922", "6901234567939"})
        codes.push_back(code);
    put_rows(codes);
    // The zero-delay timer fires inside an event loop run during the add, so the list is cleared
    // while the add is under way; every code still reaches the file after kStored, in list order.
    QTimer::singleShot(0, c().clear_button, &QPushButton::click);
    dialogs_->passwords.push_back(kPassword);
    c().batch_add_button->click();
    EXPECT_TRUE(rows().empty());
    codes.insert(codes.begin(), kStored);
    EXPECT_EQ(stored_codes(), codes);
}

} // namespace
} // namespace generation
