/*
 * Tests the barcode database window opened through WindowFixture. It checks failed opens, and how
 * records fill the thirteen list columns with prices prefixed by their currency sign. It checks
 * how a clicked or arrow-reached record and its picture show in the form, the type combo's code
 * lengths, and closing and minimising. It also covers the three list load variants, user actions
 * while a long load lets events through, the purge of records left marked deleted, and a field
 * type mismatch raised as an internal failure. Records are written with RecordFileEngine before
 * the window opens; checks read list cells, status text and captured boxes.
 */
#include "barcode_records.h"
#include "common/open_windows.h"
#include "database/progress_window.h"
#include "engine_fixture.h"
#include "support/stored_records.h"
#include "window_fixture.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>

#include <array>
#include <functional>

namespace database::testing {
namespace {

using test_support::read_file;

// The notice follows the count only after loads that fill the whole list (opening, reload, restore
// refill); a click or a search writes the status without it.
const std::string kNotice = "                 我们可以根据用户的需要，更改或增添条码库资料项目！";

class DatabaseWindowTest : public WindowFixture {
protected:
    // Records with the codes 6900000000001, 6900000000002, ...
    void store_many(int count) {
        // Opens the file directly under the "data" alias and writes all records in one add run.
        // Example: count 3 stores 6900000000001 to 6900000000003, each typed EAN-13.
        RecordFileEngine engine;
        ASSERT_TRUE(engine.open(barcode_database_file(scratch_.path()), "data",
                                context_.settings.database_password));
        ASSERT_TRUE(engine.begin_add_run());
        for (int i = 1; i <= count; ++i)
            ASSERT_TRUE(engine.add_record(barcode_record(
                {{2, std::to_string(6900000000000LL + i)}, {3, std::string("EAN-13")}})));
        ASSERT_TRUE(engine.end_add_run());
    }
};

TEST_F(DatabaseWindowTest, EmptyDatabaseOpensWithTheCountAndNoticeForZero) {
    DatabaseWindow* window = open_window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(common::find_open_window("DatabaseWindow"), window);
    EXPECT_EQ(window->windowTitle(), "条码库管理");
    EXPECT_EQ(window->size(), QSize(768, 585));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isEnabled());
    EXPECT_TRUE(main_window_.isMinimized());
    EXPECT_EQ(window->controls().list->row_count(), 0);
    // An empty database still gets the count status, here 0, followed by the notice.
    EXPECT_EQ(status_of(*window), " 条码库中有 0 个条码记录" + kNotice);
    EXPECT_EQ(common::find_open_window("ProgressWindow"), nullptr);
    EXPECT_TRUE(context_.engine.is_open("data"));
    EXPECT_TRUE(dialogs_->boxes.empty());
}

TEST_F(DatabaseWindowTest, UnopenableDatabaseIsReportedAndNothingStaysOpen) {
    const auto file = barcode_database_file(scratch_.path());
    struct Case {
        const char* what;
        std::string password;
        bool remove_file;
    };
    // Order matters: the wrong password case runs while the file still exists, and the missing
    // file case removes it for good.
    const std::array<Case, 2> cases{{
        /* 0*/ {"wrong password", "other", false},
        /* 1*/ {"missing file", context_.settings.database_password, true},
    }};
    // Snapshot of the intact bytes, so the wrong password case can show that a failed open leaves
    // the file unchanged.
    const std::string intact = read_file(file);
    for (std::size_t row = 0; row < cases.size(); ++row) {
        SCOPED_TRACE(cases[row].what);
        dialogs_->boxes.clear();
        if (cases[row].remove_file)
            std::filesystem::remove(file);
        context_.settings.database_password = cases[row].password;
        // The main window is restored first, so the check below shows that a failed open does not
        // minimise it.
        main_window_.showNormal();
        EXPECT_EQ(open_window(), nullptr);
        // Lets windows scheduled for deletion go before the lookup, so a window that failed to
        // open cannot still be found.
        process_deferred_deletes();
        EXPECT_EQ(common::find_open_window("DatabaseWindow"), nullptr);
        EXPECT_FALSE(main_window_.isMinimized());
        ASSERT_EQ(dialogs_->boxes.size(), 1u);
        EXPECT_EQ(dialogs_->boxes[0].text, "条码库文件打开失败或丢失，请检查或重新安装本软件！");
        EXPECT_EQ(dialogs_->boxes[0].caption, "Zorvik:");
        // One error box per failed open, with style 16, and the file exists exactly when the case
        // did not remove it.
        EXPECT_EQ(dialogs_->boxes[0].style, 16);
        EXPECT_EQ(std::filesystem::exists(file), !cases[row].remove_file);
        if (!cases[row].remove_file) {
            EXPECT_TRUE(read_file(file) == intact);
        }
    }
}

TEST_F(DatabaseWindowTest, ListsEveryRecordWithCurrencyPrefixedPrices) {
    // Keys are field numbers. Field 14 is the currency flag: true gives the ￥ prefix and false the
    // $ prefix, as the cases below expect.
    store({
        {{1, std::string("P1")},
         {2, std::string("6901234567892")},
         {3, std::string("EAN-13")},
         {5, std::string("可乐")},
         {9, std::string("2014年10月5日")},
         {10, std::string("3.50")},
         {11, std::string("2.8")},
         {12, std::string("备注一")},
         {13, std::string("6901234567892.png")},
         {14, true}},
        {{2, std::string("12345670")}, {10, std::string("1.25")}, {11, std::string()}, {14, false}},
        {{2, std::string("042100005264")}, {14, true}},
    });
    DatabaseWindow* window = open_window();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->controls().list->row_count(), 3);
    EXPECT_EQ(status_of(*window), " 条码库中有 3 个条码记录" + kNotice);

    struct Case {
        int row;
        const char* code;
        const char* retail;
        const char* wholesale;
    };
    // Row 1 has an empty wholesale price, which stays empty with no sign. Row 2 has no prices at
    // all, so both cells are empty although its flag is set.
    static const std::array<Case, 3> cases{{
        /* 0*/ {0, "6901234567892", "￥3.50", "￥2.8"},
        /* 1*/ {1, "12345670", "$1.25", ""},
        /* 2*/ {2, "042100005264", "", ""},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row));
        EXPECT_EQ(cell(*window, c.row, 1), c.code);
        EXPECT_EQ(cell(*window, c.row, 9), c.retail);
        EXPECT_EQ(cell(*window, c.row, 10), c.wholesale);
    }
    // Every field but the currency has its column, in field order.
    const std::array<const char*, 13> first_row{"P1",
                                                "6901234567892",
                                                "EAN-13",
                                                "",
                                                "可乐",
                                                "",
                                                "",
                                                "",
                                                "2014年10月5日",
                                                "￥3.50",
                                                "￥2.8",
                                                "备注一",
                                                "6901234567892.png"};
    for (int column = 0; column < 13; ++column)
        EXPECT_EQ(cell(*window, 0, column), first_row[column]) << "column " << column;
    // The 13-digit code is shown whole: the column holds what the view needs for its rows.
    const QAbstractItemView* view = window->controls().list;
    // The code column must be at least as wide as the view's size hint for its cells, so a
    // 13-digit code is not cut.
    EXPECT_GE(window->controls().list->header()->sectionSize(1), view->sizeHintForColumn(1));
}

TEST_F(DatabaseWindowTest, ListHasItsColumnTitlesAndWidths) {
    DatabaseWindow* window = open_window();
    ASSERT_NE(window, nullptr);
    struct Column {
        const char* title;
        int width;
    };
    static const std::array<Column, 13> columns{{
        /* 0*/ {"产品编号", 75},
        /* 1*/ {"   条码号码", 100},
        /* 2*/ {"条码类型", 60},
        /* 3*/ {"厂商识别代码", 85},
        /* 4*/ {"  产品名称", 80},
        /* 5*/ {"  产品产地", 80},
        /* 6*/ {" 等级", 50},
        /* 7*/ {"数 量", 45},
        /* 8*/ {"进库日期", 96},
        /* 9*/ {"零售价格", 60},
        /*10*/ {"批发价格", 75},
        /*11*/ {"备注", 100},
        /*12*/ {"产品图片", 115},
    }};
    common::RowListView* list = window->controls().list;
    ASSERT_EQ(list->column_count(), 13);
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(list->column_title(i).toStdString(), columns[i].title) << "column " << i;
        if (i == 1) // as wide as a 13-digit code needs in the font, never narrower
            EXPECT_GE(list->header()->sectionSize(i), columns[i].width);
        else
            EXPECT_EQ(list->header()->sectionSize(i), columns[i].width) << "column " << i;
    }
    // The list's context menu has exactly two actions: reload and clear.
    const QList<QAction*> menu = window->context_menu().actions();
    ASSERT_EQ(menu.size(), 2);
    EXPECT_EQ(menu[0]->text(), "重新载入条码库");
    EXPECT_EQ(menu[1]->text(), "清空条码库");
}

class Navigation : public DatabaseWindowTest {
protected:
    void SetUp() override {
        DatabaseWindowTest::SetUp();
        // Record A-1 fills every field and uses the dollar sign. B-2 has an empty date and the
        // renminbi sign. C-3 has a type text the combo does not offer.
        store({
            {{1, std::string("A-1")},
             {2, std::string("111")},
             {3, std::string("EAN-8")},
             {4, std::string("690123")},
             {5, std::string("甲")},
             {6, std::string("上海")},
             {7, std::string("一级")},
             {8, std::string("12")},
             {9, std::string("2014年10月5日")},
             {10, std::string("9.9")},
             {11, std::string("8")},
             {12, std::string("第一")},
             {14, false}},
            {{1, std::string("B-2")},
             {2, std::string("222")},
             {3, std::string("UPC-A")},
             {5, std::string("乙")},
             {9, std::string("")},
             {14, true}},
            {{1, std::string("C-3")},
             {2, std::string("333")},
             {3, std::string("CODE-39")},
             {5, std::string("丙")},
             {9, std::string("2015年2月1日")},
             {14, true}},
        });
        window_ = open_window();
        ASSERT_NE(window_, nullptr);
    }

    DatabaseControls& c() { return window_->controls(); }

    void select(int row) { c().list->set_current_row(row); }
    // The key goes straight to the list, so the test does not depend on which widget has focus.
    void press(Qt::Key key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(c().list, &event);
    }
    std::string name() { return c().product_name_edit->text().toStdString(); }
};

TEST_F(Navigation, ClickShowsTheRecordOfTheRow) {
    select(0);
    window_->on_database_list_clicked();
    EXPECT_EQ(c().product_number_edit->text(), "A-1");
    EXPECT_EQ(c().code_edit->text(), "111");
    EXPECT_EQ(c().type_combo->currentText(), "EAN-8");
    EXPECT_EQ(c().manufacturer_edit->text(), "690123");
    EXPECT_EQ(name(), "甲");
    EXPECT_EQ(c().origin_edit->text(), "上海");
    EXPECT_EQ(c().grade_edit->text(), "一级");
    EXPECT_EQ(c().quantity_edit->text(), "12");
    EXPECT_EQ(c().entry_date_edit->date(), QDate(2014, 10, 5));
    // The form shows the stored price without the currency sign the list adds.
    EXPECT_EQ(c().retail_price_edit->text(), "9.9"); // no currency sign in the form
    EXPECT_EQ(c().wholesale_price_edit->text(), "8");
    EXPECT_TRUE(c().dollar_radio->isChecked());
    EXPECT_FALSE(c().renminbi_radio->isChecked());
    EXPECT_EQ(c().remark_edit->text(), "第一");
    EXPECT_EQ(status_of(*window_), " 条码库中有 3 个条码记录");

    // A type text that is none of the four leaves the combo; an empty date shows today.
    select(2);
    window_->on_database_list_clicked();
    EXPECT_EQ(name(), "丙");
    // C-3's type is none of the combo's entries, so the combo keeps EAN-8 from the record shown
    // before.
    EXPECT_EQ(c().type_combo->currentText(), "EAN-8");
    select(1);
    window_->on_database_list_clicked();
    EXPECT_EQ(c().type_combo->currentText(), "UPC-A");
    // B-2 has an empty date, so the date edit shows the date the fixture treats as today.
    EXPECT_EQ(c().entry_date_edit->date(), QDate(2026, 12, 13));
    EXPECT_TRUE(c().renminbi_radio->isChecked());
}

TEST_F(Navigation, ArrowKeysShowTheNeighbouringRecord) {
    struct Step {
        int selected; // -1: none
        Qt::Key key;
        const char* shown;   // name in the form afterwards
        bool status_written; // the count status replaces the marker
    };
    static const std::array<Step, 5> steps{{
        /* 0*/ {-1, Qt::Key_Down, "甲", true}, // nothing selected: the first row
        /* 1*/ {0, Qt::Key_Down, "乙", true},
        /* 2*/ {2, Qt::Key_Up, "乙", true},
        /* 3*/ {0, Qt::Key_Up, "marker", false},   // first row: ignored
        /* 4*/ {2, Qt::Key_Down, "marker", false}, // last row: ignored
    }};
    for (std::size_t row = 0; row < steps.size(); ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        // Each step first clears the selection and writes a marker into the name and status, so an
        // ignored key shows up as both markers staying.
        c().list->set_current_row(-1);
        if (steps[row].selected >= 0)
            select(steps[row].selected);
        c().product_name_edit->setText("marker");
        c().status_bar->set_part_text(0, "marker");
        press(steps[row].key);
        EXPECT_EQ(name(), steps[row].shown);
        EXPECT_EQ(status_of(*window_) == " 条码库中有 3 个条码记录", steps[row].status_written);
    }
}

TEST_F(Navigation, RowWhoseCodeIsGoneLeavesTheForm) {
    std::vector<std::string> texts;
    for (int column = 0; column < c().list->column_count(); ++column)
        texts.push_back(cell(*window_, 1, column));
    // Only the code cell of row 1 changes, to one that no stored record holds, so the click finds
    // no record and must leave the form and status untouched.
    texts[1] = "999";
    const std::vector<std::string_view> cells(texts.begin(), texts.end());
    c().list->replace_row(1, cells);
    c().product_name_edit->setText("marker");
    c().status_bar->set_part_text(0, "marker");
    select(1);
    window_->on_database_list_clicked();
    EXPECT_EQ(name(), "marker");
    EXPECT_EQ(status_of(*window_), "marker");
}

TEST_F(Navigation, WithoutTheBarcodeDatabaseOpenNothingIsFound) {
    // Another database holding the same code is current; "data" is gone.
    const auto other = scratch_ / "other.edb";
    // The other file holds code 111 under the alias "temp" with the barcode index file. With
    // "data" closed, a click on row 0 (code 111) must not fill the form from it.
    ASSERT_TRUE(RecordFile::create(other, barcode_fields(), context_.settings.database_password));
    ASSERT_TRUE(context_.engine.open(other, "temp", context_.settings.database_password,
                                     {barcode_index_file(scratch_.path())}));
    ASSERT_TRUE(context_.engine.add_record({std::string("other"), std::string("111")}));
    context_.engine.close("data");
    c().product_number_edit->setText("marker");
    select(0);
    window_->on_database_list_clicked();
    EXPECT_EQ(c().product_number_edit->text(), "marker");
}

TEST_F(Navigation, PictureOfTheCodeOrNoPicture) {
    const auto pictures = picture_folder(scratch_.path());
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(QString::fromStdString((pictures / "111.png").string()), "PNG"));
    // A file named 1110.png must not count as the picture of 111: the name must be the code
    // followed by an extension.
    test_support::write_file(pictures / "1110.png", "a longer code"); // not 111 + ".*"

    select(0);
    window_->on_database_list_clicked();
    // g_picture_name holds the found picture's file name, or is emptied when none is found, as the
    // later checks show.
    EXPECT_EQ(context_.state.g_picture_name, "111.png");
    EXPECT_TRUE(c().no_picture_label->isHidden());
    ASSERT_FALSE(c().picture_box->pixmap().isNull());

    // Record 2 has no file in the picture folder.
    press(Qt::Key_Down);
    EXPECT_EQ(name(), "乙");
    EXPECT_FALSE(c().no_picture_label->isHidden());
    EXPECT_EQ(c().no_picture_label->text(), "没有图片");
    EXPECT_TRUE(c().picture_box->pixmap().isNull());
    EXPECT_EQ(context_.state.g_picture_name, "");

    // A picture removed after it was stored: field 13 still names it.
    std::filesystem::remove(pictures / "111.png");
    select(0);
    window_->on_database_list_clicked();
    EXPECT_EQ(c().no_picture_label->text(), "没有图片");
    EXPECT_FALSE(c().no_picture_label->isHidden());
    EXPECT_EQ(context_.state.g_picture_name, "");
}

TEST_F(Navigation, TypeComboEmptiesTheNumberAndSetsItsLength) {
    // Pairs of combo index and code length: 0 gives 13, 1 gives 8, 2 gives 12, 3 gives 7. Each
    // type change also empties the code.
    static const std::array<std::pair<int, int>, 4> cases{
        {/* 0*/ {0, 13}, /* 1*/ {1, 8}, /* 2*/ {2, 12}, /* 3*/ {3, 7}}};
    for (const auto& [type, length] : cases) {
        SCOPED_TRACE("type " + std::to_string(type));
        c().code_edit->setText("12345");
        c().type_combo->setCurrentIndex(type);
        // The handler is called directly after setCurrentIndex, so the check does not depend on a
        // signal connection.
        window_->on_database_type_selected();
        EXPECT_EQ(c().code_edit->text(), "");
        EXPECT_EQ(c().code_edit->maxLength(), length);
    }
}

TEST_F(Navigation, CloseAndMinimiseHandTheScreenBackToTheMainWindow) {
    window_->on_database_minimise_clicked();
    EXPECT_TRUE(window_->isMinimized());
    EXPECT_FALSE(main_window_.isMinimized());
    window_->showNormal();
    main_window_.showMinimized();
    window_->on_database_close_clicked();
    // The close deletes the window later, so deferred deletes run before window_ is checked for
    // null and the "data" alias for being closed.
    process_deferred_deletes();
    EXPECT_TRUE(window_.isNull());
    EXPECT_FALSE(main_window_.isMinimized());
    EXPECT_FALSE(context_.engine.is_open("data"));

    // Closed through its frame, the window ends the same way.
    ASSERT_NE(open_window(), nullptr);
    EXPECT_TRUE(main_window_.isMinimized());
    window_->close();
    process_deferred_deletes();
    EXPECT_TRUE(window_.isNull());
    EXPECT_FALSE(main_window_.isMinimized());
    EXPECT_FALSE(context_.engine.is_open("data"));
}

TEST_F(Navigation, ListLoadVariantsRefillTheListInFileOrder) {
    struct Case {
        ListLoad variant;
        const char* progress_label; // seen while events are processed, or none
        bool disabled_meanwhile;
        std::string status_after;
    };
    const std::array<Case, 3> cases{{
        /* 0*/ {ListLoad::kReload, "正在载入条码库...", false,
                " 条码库中有 3 个条码记录" + kNotice},
        /* 1*/
        {ListLoad::kRestoreRefill, "正在刷新管理库表……", true,
         " 条码库中有 3 个条码记录" + kNotice},
        /* 2*/ {ListLoad::kSearchResults, "", false, " 条码库中查询到 3 个条码记录"},
    }};
    // The single-shot timer runs only when the load processes events. An empty seen_label
    // therefore means no progress window was seen, as in a search result load.
    for (std::size_t row = 0; row < cases.size(); ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        std::string seen_label;
        bool seen_enabled = true;
        // Runs inside the loop when the loop lets events through.
        QTimer::singleShot(0, [&] {
            if (auto* progress =
                    qobject_cast<ProgressWindow*>(common::find_open_window("ProgressWindow")))
                seen_label = progress->label()->text().toStdString();
            seen_enabled = window_->isEnabled();
        });
        window_->load_database_list(cases[row].variant);
        EXPECT_EQ(seen_label, cases[row].progress_label);
        EXPECT_EQ(seen_enabled, !cases[row].disabled_meanwhile);
        // Runs a timer the load did not run, so it cannot fire during the next case's load and
        // record a stale label.
        QCoreApplication::processEvents(); // lets a timer that the loop did not run go off
        ASSERT_EQ(c().list->row_count(), 3);
        EXPECT_EQ(cell(*window_, 0, 1), "111");
        EXPECT_EQ(cell(*window_, 2, 1), "333");
        EXPECT_EQ(status_of(*window_), cases[row].status_after);
        EXPECT_TRUE(window_->isEnabled());
        EXPECT_EQ(common::find_open_window("ProgressWindow"), nullptr);
    }
}

// Whatever the user does while a load lets events through, the program goes on and the list
// ends as the file is.
TEST_F(DatabaseWindowTest, ActionsDuringALoadLeaveTheListAsTheFileIs) {
    // Three thousand records make the fill take long enough for the timer to act part way, once at
    // least a thousand rows are listed.
    constexpr int kRecords = 3000;
    constexpr int kRowsBeforeTheAction = 1000;
    const auto click_first_row = [](DatabaseWindow& window) {
        common::RowListView* list = window.controls().list;
        const QRect cell = list->visualRect(list->model()->index(0, 1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    };
    struct Case {
        const char* action;
        bool while_opening; // else during "重新载入条码库"
        std::function<void(DatabaseWindow&)> act;
        bool window_stays;
    };
    const std::array<Case, 6> cases{{
        /* 0*/ {"添加", false,
                [](DatabaseWindow& window) {
                    QTest::keyClicks(window.controls().code_edit, "6901234567908");
                    QTest::mouseClick(window.controls().add_button, Qt::LeftButton);
                },
                true},
        /* 1*/ {"a click on the first row", false, click_first_row, true},
        /* 2*/
        {"删除 of the first row", false,
         [&](DatabaseWindow& window) {
             click_first_row(window);
             // The delete asks for confirmation, and the scripted host answers it with OK.
             dialogs_->box_answers = {platform::kOk};
             QTest::mouseClick(window.controls().delete_button, Qt::LeftButton);
         },
         true},
        /* 3*/
        {"重新载入条码库 again", false,
         [](DatabaseWindow& window) { window.controls().reload_action->trigger(); }, true},
        /* 4*/
        {"the close button", false,
         [](DatabaseWindow& window) {
             QTest::mouseClick(window.controls().close_button, Qt::LeftButton);
         },
         false},
        /* 5*/
        {"closed by its frame while it opens", true, [](DatabaseWindow& window) { window.close(); },
         false},
    }};
    for (std::size_t row = 0; row < cases.size(); ++row) {
        SCOPED_TRACE(cases[row].action);
        // Each case builds a new file, because earlier actions add, delete or close.
        std::filesystem::remove(barcode_database_file(scratch_.path()));
        ASSERT_TRUE(make_delivered_files(scratch_.path(), context_.settings.database_password));
        store_many(kRecords);
        if (!cases[row].while_opening) {
            ASSERT_NE(open_window(), nullptr);
        }
        bool acted = false;
        // With a zero interval, the timer fires whenever the load lets events through. The acted
        // flag makes the action run once.
        QTimer during_the_load;
        QObject::connect(&during_the_load, &QTimer::timeout, [&] {
            auto* window =
                qobject_cast<DatabaseWindow*>(common::find_open_window("DatabaseWindow"));
            if (acted || window == nullptr ||
                window->controls().list->row_count() < kRowsBeforeTheAction)
                return;
            acted = true;
            cases[row].act(*window);
        });
        during_the_load.start(0);
        // In the opening case the opening itself is the load; in the others the reload action
        // starts it on an open window.
        if (cases[row].while_opening)
            open_window();
        else
            window_->controls().reload_action->trigger();
        during_the_load.stop();
        process_deferred_deletes();
        EXPECT_TRUE(acted);
        EXPECT_EQ(common::find_open_window("ProgressWindow"), nullptr);
        // Closing cases must leave no window and the "data" alias closed, even though the load was
        // still running.
        if (!cases[row].window_stays) {
            EXPECT_TRUE(window_.isNull());
            EXPECT_FALSE(context_.engine.is_open("data"));
            continue;
        }
        ASSERT_FALSE(window_.isNull());
        EXPECT_TRUE(window_->isEnabled());
        const std::vector<std::string> stored =
            test_support::stored_codes(context_, scratch_.path());
        std::vector<std::string> listed;
        for (int r = 0; r < window_->controls().list->row_count(); ++r)
            listed.push_back(cell(*window_, r, 1));
        // Whatever the action did, the list matches the file: for example, after the add the list
        // must show 3001 codes, and after the delete 2999.
        EXPECT_EQ(listed, stored);
        EXPECT_EQ(status_of(*window_),
                  " 条码库中有 " + std::to_string(stored.size()) + " 个条码记录" + kNotice);
        // The window and every table go before the next case removes the file.
        delete window_.data();
        context_.engine.close_all();
    }
}

// A record that an older program marked deleted without purging it is not listed and goes
// from the file when the window opens; a delete then takes the chosen record alone.
TEST_F(DatabaseWindowTest, RecordLeftMarkedDeletedIsNeitherListedNorKept) {
    store_many(3);
    const auto file = barcode_database_file(scratch_.path());
    const std::string& password = context_.settings.database_password;
    {
        RecordFileEngine engine;
        ASSERT_TRUE(engine.open(file, "data", password));
        // Record 2 is marked deleted in the file but not purged, so marked_records counts 1.
        ASSERT_TRUE(engine.go_to_record(2));
        ASSERT_TRUE(engine.delete_record());
    }
    ASSERT_EQ(marked_records(file, password), 1);
    DatabaseWindow* window = open_window();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->controls().list->row_count(), 2);
    EXPECT_EQ(cell(*window, 0, 1), "6900000000001");
    EXPECT_EQ(cell(*window, 1, 1), "6900000000003");
    EXPECT_EQ(status_of(*window), " 条码库中有 2 个条码记录" + kNotice);
    QTest::mouseClick(window->controls().close_button, Qt::LeftButton);
    process_deferred_deletes();
    // Once the window has opened and closed, no record is left marked.
    EXPECT_EQ(marked_records(file, password), 0);

    window = open_window();
    ASSERT_NE(window, nullptr);
    // Row 1 now holds 6900000000003, so the delete must remove that code and leave only
    // 6900000000001.
    window->controls().list->set_current_row(1);
    dialogs_->box_answers = {platform::kOk};
    QTest::mouseClick(window->controls().delete_button, Qt::LeftButton);
    EXPECT_EQ(test_support::stored_codes(context_, scratch_.path()),
              std::vector<std::string>{"6900000000001"});
}

TEST_F(DatabaseWindowTest, StoredFieldOfTheWrongTypeIsAnInternalFailure) {
    // A database whose currency field is text.
    const auto file = barcode_database_file(scratch_.path());
    std::filesystem::remove(file);
    FieldList fields = barcode_fields();
    // Field numbers start at 1, so the currency field is at index kRenminbi - 1; it is made text
    // here while the window expects the flag.
    fields[kRenminbi - 1].type = FieldType::kText;
    ASSERT_TRUE(RecordFile::create(file, fields, context_.settings.database_password));
    {
        RecordFileEngine engine;
        ASSERT_TRUE(engine.open(file, "data", context_.settings.database_password));
        ASSERT_TRUE(engine.add_record({std::string("P"), std::string("1")}));
    }
    // Filling the list must throw InternalFailure with kFieldTypeMismatch. Returning normally
    // fails the test.
    try {
        open_window();
        FAIL() << "the list was filled";
    } catch (const platform::InternalFailure& failure) {
        EXPECT_EQ(failure.code, platform::kFieldTypeMismatch);
    }
}

TEST(ProgressWindowTest, CannotBeClosedByTheUser) {
    ProgressWindow progress("正在载入条码库...");
    progress.show();
    EXPECT_EQ(progress.windowTitle(), "Zorvik:");
    EXPECT_EQ(progress.label()->text(), "正在载入条码库...");
    // close() returns false and the window stays visible, and its frame has no close button.
    EXPECT_FALSE(progress.close());
    EXPECT_TRUE(progress.isVisible());
    EXPECT_FALSE(progress.windowFlags() & Qt::WindowCloseButtonHint);
}

} // namespace
} // namespace database::testing
