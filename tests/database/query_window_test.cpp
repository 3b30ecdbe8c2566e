/*
 * Tests of the barcode query window: opening it over a main window, looking codes up as they are
 * typed or scanned into the number box, showing the record's texts, entry date and picture,
 * switching between the standard and the advanced mode through the admin password file, and
 * closing. A final test covers the picture viewer on its own. The fixture writes five records and
 * one picture into a scratch folder and shows a plain widget as the main window. Each test opens
 * the window through load_query_window with the shared DatabaseContext, and the scripted dialog
 * host answers the dialogs and records the message boxes and password titles that the tests then
 * inspect.
 */
#include "barcode_records.h"
#include "common/open_windows.h"
#include "database/admin_database.h"
#include "database/picture_view_window.h"
#include "database/query_window.h"
#include "platform/scripted_dialog_host.h"
#include "support/scratch_folder.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace database::testing {
namespace {

namespace fs = std::filesystem;
using test_support::write_file;

// The five codes that SetUp stores. kEan has every field, the renminbi flag and a picture.
// kEanDollar has only a retail price and no renminbi flag. kUpc and kUpcOther are UPC-A records.
// kMarkup holds HTML in its product name and remark.
constexpr const char* kEan = "6901234567892";
constexpr const char* kEanDollar = "6900000000011";
constexpr const char* kUpc = "012345678905";
constexpr const char* kUpcOther = "036000291452";
constexpr const char* kMarkup = "6900000000045";

// Sends the keys of the text as a keyboard or scanner would; "\r" is Return, "\n" the
// keypad's Enter.
void type_keys(QWidget* control, const std::string& text) {
    for (char ch : text) {
        // Lower-case letters are mapped to Key_A..Key_Z. Any other character, digits included, is
        // used as its own key code, which for ASCII digits matches Qt's key values ('7' is
        // Qt::Key_7). '\r' and '\n' are replaced just below.
        int key = ch >= 'a' && ch <= 'z' ? Qt::Key_A + (ch - 'a') : ch;
        QString typed(QChar::fromLatin1(ch));
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
        // Both branches send the text "\r". Enter differs only in its key code and the keypad
        // modifier, so the window has to treat Return and the keypad's Enter alike to run a
        // look-up.
        if (ch == '\r') {
            key = Qt::Key_Return;
        } else if (ch == '\n') {
            key = Qt::Key_Enter;
            typed = "\r";
            modifiers = Qt::KeypadModifier;
        }
        // The press and the release go straight to the given control through sendEvent, whatever
        // has the focus. This lets a test type onto a combo box or a button as well as onto the
        // number box.
        QKeyEvent press(QEvent::KeyPress, key, modifiers, typed);
        QApplication::sendEvent(control, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, typed);
        QApplication::sendEvent(control, &release);
    }
}

// A solid picture of the asked size. The tests only look at its size, for example in the viewer
// title "宽度：266 高度：186".
QImage fixture_picture(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    return picture;
}

class QueryWindowTest : public ::testing::Test {
protected:
    // The records are written first and the pictures afterwards. The picture for kEan is named
    // "<code>.png" in the picture folder, which is the name that a look-up reports in
    // g_found_picture_file. The main window is shown so that the tests can check its minimising
    // when the query window opens and its restoring when the window closes.
    void SetUp() override {
        make_barcode_folder(
            scratch_.path(), context_.settings.database_password,
            {barcode_record({{kProductNumber, std::string("P1")},
                             {kCode, std::string(kEan)},
                             {kSymbolTypeText, std::string("EAN-13")},
                             {kManufacturerCode, std::string("690123")},
                             {kProductName, std::string("可乐")},
                             {kOrigin, std::string("北京")},
                             {kGrade, std::string("一级")},
                             {kQuantity, std::string("24")},
                             {kEntryDate, std::string("2014年10月5日")},
                             {kRetailPrice, std::string("3.50")},
                             {kWholesalePrice, std::string("2.8")},
                             {kRemark, std::string("备注")},
                             {kRenminbi, true}}),
             barcode_record({{kCode, std::string(kEanDollar)},
                             {kSymbolTypeText, std::string("EAN-13")},
                             {kRetailPrice, std::string("1.25")}}),
             barcode_record({{kCode, std::string(kUpc)}, {kSymbolTypeText, std::string("UPC-A")}}),
             barcode_record({{kCode, std::string(kUpcOther)},
                             {kSymbolTypeText, std::string("UPC-A")},
                             {kProductName, std::string("other")}}),
             barcode_record({{kCode, std::string(kMarkup)},
                             {kSymbolTypeText, std::string("EAN-13")},
                             {kProductName, "<b>x</b><img src='file://" + red_picture() + "'>"},
                             {kRemark, std::string("<h1>H</h1>")}})});
        // red.png has to exist on disk, because kMarkup's product name points an img tag at it. If
        // that label drew markup, the red picture would show up in its pixels.
        QImage red(40, 40, QImage::Format_RGB32);
        red.fill(Qt::red);
        ASSERT_TRUE(red.save(QString::fromStdString(red_picture()), "PNG"));
        ASSERT_TRUE(fixture_picture(266, 186).save(
            QString::fromStdString((pictures() / (std::string(kEan) + ".png")).string()), "PNG"));
        main_window_.show();
    }
    void TearDown() override {
        // window_ is a QPointer, so it is null once the window has deleted itself, and deleting
        // null does nothing. close_all makes sure that no database stays open for the next test.
        delete window_.data();
        context_.engine.close_all();
    }

    fs::path pictures() const { return picture_folder(scratch_.path()); }
    std::string red_picture() const { return (scratch_ / "red.png").string(); }
    // Keys typed into the number box as a scanner types them, Return after the code.
    void scan(const std::string& code) {
        // keyClicks sends the code key by key, as a scanner would, and the Return after it starts
        // the look-up.
        QTest::keyClicks(c().number_edit, QString::fromStdString(code));
        QTest::keyClick(c().number_edit, Qt::Key_Return);
    }
    QueryWindow* open() {
        // Returns null when the window cannot load, as happens with a wrong database password.
        window_ = load_query_window(context_, &main_window_);
        return window_.data();
    }
    const QueryControls& c() { return window_->controls(); }
    void make_admin_file() {
        ASSERT_TRUE(create_admin_database(context_.engine, scratch_.path(), context_.settings));
    }
    void choose_mode(int index) {
        // Qt emits activated only for a choice the user makes, not for setCurrentIndex. It is
        // emitted by hand so that the window's mode handler runs as it would for the user.
        c().mode_combo->setCurrentIndex(index);
        emit c().mode_combo->activated(index);
    }
    std::string text_of(QLabel* label) { return label->text().toStdString(); }
    std::vector<std::string> results() {
        std::vector<std::string> texts;
        // Texts are taken in the order that controls().results() gives the labels. results_empty
        // is true when every text is empty, and also when there are no labels.
        for (QLabel* label : c().results())
            texts.push_back(text_of(label));
        return texts;
    }
    bool results_empty() {
        for (const std::string& text : results())
            if (!text.empty())
                return false;
        return true;
    }

    // The scratch folder is declared first, so it is built before the dialogs, the context and the
    // widgets that use its files, and destroyed after them.
    test_support::ScratchFolder scratch_;
    platform::ScopedScriptedDialogs dialogs_;
    DatabaseContext context_;
    QWidget main_window_;
    QPointer<QueryWindow> window_;
};

// Opening minimises the main window and leaves the barcode database open under kBarcodeAlias. The
// geometries checked are the window's fixed layout.
TEST_F(QueryWindowTest, OpensFramelessAtItsPlaceWithTheDatabaseOpen) {
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(common::find_open_window("QueryWindow"), window_.data());
    EXPECT_EQ(window_->windowTitle(), "条码查询窗口");
    EXPECT_EQ(window_->geometry(), QRect(50, 50, 600, 435));
    EXPECT_TRUE(window_->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(c().background->pixmap().size(), QSize(600, 435));
    EXPECT_EQ(c().mode_combo->currentText(), "标准查询");
    EXPECT_EQ(c().mode_combo->count(), 2);
    EXPECT_EQ(c().type_combo->currentText(), "EAN-13");
    EXPECT_EQ(c().type_combo->count(), 4);
    EXPECT_EQ(c().zoom_button->text(), "放大图片");
    EXPECT_EQ(c().close_button->text(), "退出查询");
    EXPECT_EQ(c().no_picture_label->text(), "没有图片");
    EXPECT_EQ(c().number_edit->geometry(), QRect(216, 69, 136, 25));
    EXPECT_EQ(c().picture_box->geometry(), QRect(18, 203, 266, 186));
    EXPECT_EQ(c().remark_label->geometry(), QRect(365, 326, 213, 87));
    EXPECT_TRUE(context_.engine.is_open(kBarcodeAlias));
    EXPECT_TRUE(main_window_.isMinimized());
}

TEST_F(QueryWindowTest, AnUnopenableDatabaseIsReportedAndTheMainWindowStays) {
    // A wrong database password makes loading fail. Posted deferred deletes are run so that a
    // window that scheduled its own deletion is gone before find_open_window looks for it. Exactly
    // one error box is shown, and the main window is left as it was.
    context_.settings.database_password = "other";
    EXPECT_EQ(open(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(common::find_open_window("QueryWindow"), nullptr);
    ASSERT_EQ(dialogs_->boxes.size(), 1u);
    EXPECT_EQ(dialogs_->boxes[0].text, "条码库文件打开失败或丢失，请检查或重新安装本软件！");
    EXPECT_EQ(dialogs_->boxes[0].style, 16);
    EXPECT_FALSE(main_window_.isMinimized());
}

TEST_F(QueryWindowTest, ScansInARowEachShowTheirRecord) {
    ASSERT_NE(open(), nullptr);
    type_keys(c().number_edit, std::string(kEan) + "\r");
    // The standard mode leaves the price texts empty. The stored entry date text is parsed into
    // the date edit, and the found picture is shown under its file name.
    EXPECT_EQ(results(), (std::vector<std::string>{"P1", "可乐", "北京", "690123", "一级", "24", "",
                                                   "", "备注"}));
    EXPECT_EQ(c().entry_date_edit->date(), QDate(2014, 10, 5));
    EXPECT_FALSE(c().no_picture_label->isVisibleTo(window_));
    EXPECT_FALSE(c().picture_box->pixmap().isNull());
    EXPECT_EQ(context_.state.g_found_picture_file, std::string(kEan) + ".png");

    // The next scan's first digit restarts the complete code; the keypad's Enter looks up.
    type_keys(c().number_edit, std::string(kEanDollar) + "\n");
    // After a complete EAN-13 and a look-up, the first digit of the next scan clears the box, so
    // it holds only the new code. kEanDollar has no picture, so the "没有图片" label returns and the
    // found name is emptied.
    EXPECT_EQ(c().number_edit->text().toStdString(), kEanDollar);
    EXPECT_EQ(text_of(c().product_number_label), "");
    EXPECT_TRUE(c().no_picture_label->isVisibleTo(window_));
    EXPECT_EQ(c().no_picture_label->text(), "没有图片");
    EXPECT_TRUE(c().picture_box->pixmap().isNull());
    EXPECT_EQ(context_.state.g_found_picture_file, "");

    // A UPC-A record: its 12 characters restart the box for the next UPC-A scan.
    type_keys(c().number_edit, std::string(kUpc) + "\r");
    // Looking up a UPC-A record switches the type combo, so 12 characters now count as a complete
    // code.
    EXPECT_EQ(c().type_combo->currentText(), "UPC-A");
    type_keys(c().number_edit, std::string(kUpcOther) + "\r");
    EXPECT_EQ(c().number_edit->text().toStdString(), kUpcOther);
    EXPECT_EQ(text_of(c().product_name_label), "other");
}

// After a look-up the next character starts a new code of any type and length; typed without
// a look-up before, a complete code of the selected type is restarted.
TEST_F(QueryWindowTest, AfterALookUpTheNextCodeStartsAfresh) {
    ASSERT_NE(open(), nullptr);
    // No look-up has run yet and the type is EAN-13. The 13 digits of kEan make a complete code,
    // so the 14th character "7" restarts the box as "7". The following "123" is appended, giving
    // "7123", because that code is not complete.
    QTest::keyClicks(c().number_edit, QString(kEan) + "7");
    EXPECT_EQ(c().number_edit->text(), "7");
    QTest::keyClicks(c().number_edit, "123");
    EXPECT_EQ(c().number_edit->text(), "7123");
    QTest::keyClick(c().number_edit, Qt::Key_Return); // found nothing

    scan(kUpc);
    ASSERT_EQ(c().type_combo->currentText(), "UPC-A");
    // Although the type is now UPC-A, this scan follows a look-up, so all 13 digits of kEan are
    // kept and the record is found.
    scan(kEan);
    EXPECT_EQ(c().number_edit->text().toStdString(), kEan);
    EXPECT_EQ(text_of(c().product_name_label), "可乐");
    scan(kUpcOther);
    EXPECT_EQ(text_of(c().product_name_label), "other");
}

TEST_F(QueryWindowTest, AFailedLookUpKeepsTheTypeAndTheNextCharacterStartsANewCode) {
    ASSERT_NE(open(), nullptr);
    // A failed look-up of "1234567" shows nothing but keeps the UPC-A type. It still counts as a
    // look-up, so the next "8" starts a new code.
    type_keys(c().number_edit, std::string(kUpc) + "\r");
    ASSERT_EQ(c().type_combo->currentText(), "UPC-A");
    type_keys(c().number_edit, "1234567\r");
    EXPECT_TRUE(results_empty());
    EXPECT_EQ(c().type_combo->currentText(), "UPC-A");
    type_keys(c().number_edit, "8");
    EXPECT_EQ(c().number_edit->text(), "8");

    c().number_edit->clear();
    // Enter on an empty box looks nothing up and leaves the no-picture text in place.
    type_keys(c().number_edit, "\r"); // Enter on an empty box
    EXPECT_TRUE(results_empty());
    EXPECT_EQ(c().no_picture_label->text(), "没有图片");
}

// Keys that edit the code clear the shown record as a typed character does; the code goes on.
TEST_F(QueryWindowTest, EditingKeysClearTheShownRecord) {
    ASSERT_NE(open(), nullptr);
    struct Case {
        const char* what;
        QKeySequence keys;
        const char* left; // the box afterwards
    };
    // Worked on kEan "6901234567892": Backspace drops the last digit, giving "690123456789";
    // Delete after Home drops the first, giving "901234567892"; cutting the whole selection leaves
    // "".
    const std::array<Case, 3> cases{{
        /* 0*/ {"Backspace", QKeySequence(Qt::Key_Backspace), "690123456789"},
        /* 1*/ {"Delete at the start", QKeySequence(Qt::Key_Delete), "901234567892"},
        /* 2*/ {"cut of the whole code", QKeySequence::Cut, ""},
    }};
    for (const Case& edit : cases) {
        SCOPED_TRACE(edit.what);
        // Each case starts from an empty box and a freshly shown kEan record.
        choose_mode(0); // empties the box
        scan(kEan);
        ASSERT_EQ(text_of(c().product_name_label), "可乐");
        // Delete needs the cursor at the start to remove the first digit, and Cut needs a
        // selection.
        if (edit.keys == QKeySequence(Qt::Key_Delete))
            QTest::keyClick(c().number_edit, Qt::Key_Home);
        if (edit.keys == QKeySequence(QKeySequence::Cut))
            c().number_edit->selectAll();
        QTest::keySequence(c().number_edit, edit.keys);
        EXPECT_EQ(c().number_edit->text().toStdString(), edit.left);
        EXPECT_TRUE(results_empty());
        EXPECT_TRUE(c().no_picture_label->isVisibleTo(window_));
        EXPECT_TRUE(c().picture_box->pixmap().isNull());
    }
    // The cut left the box empty. Typing the 13 digits again must give exactly kEan and find its
    // record.
    QTest::keyClicks(c().number_edit, "6901234567892");
    QTest::keyClick(c().number_edit, Qt::Key_Return);
    EXPECT_EQ(text_of(c().product_name_label), "可乐") << "the typed code grew after the cut";
}

// Product texts are shown as they are stored: markup is neither drawn nor followed.
TEST_F(QueryWindowTest, StoredTextsShowAsPlainText) {
    // The label holds the stored string literally. Its grabbed image must contain no pure red
    // pixel, which would appear if the img tag were rendered. Its size hint must also be at least
    // as wide as the literal text; with markup rendered, the tags would not be drawn and would not
    // widen it.
    ASSERT_NE(open(), nullptr);
    scan(kMarkup);
    QLabel* name = c().product_name_label;
    ASSERT_EQ(name->text().toStdString(), "<b>x</b><img src='file://" + red_picture() + "'>");
    const QImage shown = name->grab().toImage();
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            ASSERT_NE(shown.pixelColor(x, y), QColor(Qt::red)) << "the picture was read";
    for (QLabel* label : {name, c().remark_label}) {
        const int literal = label->fontMetrics().horizontalAdvance(label->text());
        EXPECT_GE(label->sizeHint().width(), literal) << label->text().toStdString();
    }
}

TEST_F(QueryWindowTest, AdvancedModeShowsPricesAfterTheTrimmedPassword) {
    // The password is accepted with its surrounding spaces, so it is trimmed before it is checked.
    // Switching the mode empties the results and the box and leaves the admin database closed
    // again.
    make_admin_file();
    ASSERT_NE(open(), nullptr);
    type_keys(c().number_edit, std::string(kEan) + "\r");
    EXPECT_EQ(text_of(c().retail_price_label), "");

    dialogs_->passwords = {"  192735 "};
    choose_mode(1);
    EXPECT_TRUE(dialogs_->boxes.empty());
    EXPECT_EQ(c().mode_combo->currentText(), "高级查询");
    EXPECT_TRUE(context_.state.g_advanced_query);
    EXPECT_TRUE(results_empty()) << "a mode change empties the results";
    EXPECT_EQ(c().number_edit->text(), "");
    EXPECT_FALSE(context_.engine.is_open(kAdminAlias));

    // The look-up selects "data" itself after the check closed "admin".
    type_keys(c().number_edit, std::string(kEan) + "\r");
    // kEan has the renminbi flag and shows "￥"; kEanDollar has none and shows "$". kEanDollar
    // stores no wholesale price, so that text stays empty.
    EXPECT_EQ(text_of(c().retail_price_label), "￥3.50");
    EXPECT_EQ(text_of(c().wholesale_price_label), "￥2.8");
    type_keys(c().number_edit, std::string(kEanDollar) + "\r");
    EXPECT_EQ(text_of(c().retail_price_label), "$1.25");
    EXPECT_EQ(text_of(c().wholesale_price_label), "");

    // Going back to the standard mode clears the flag and hides the prices again.
    choose_mode(0);
    EXPECT_FALSE(context_.state.g_advanced_query);
    type_keys(c().number_edit, std::string(kEan) + "\r");
    EXPECT_EQ(text_of(c().retail_price_label), "");
}

TEST_F(QueryWindowTest, RefusedPasswordsFallBackToTheStandardMode) {
    // A wrong entry gives one error box, and a cancel (nullopt) gives none. Both leave the combo
    // on the standard mode, the flag off and the admin database closed.
    struct Case {
        const char* what;
        std::optional<std::string> entry;
        std::vector<std::string> boxes;
    };
    const std::vector<Case> cases{
        /* 0 */ {"wrong password", "19273", {"密码错误！"}},
        /* 1 */ {"cancel", std::nullopt, {}},
    };
    make_admin_file();
    ASSERT_NE(open(), nullptr);
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        // The boxes are cleared on each pass, so every case is checked on its own boxes only.
        dialogs_->boxes.clear();
        dialogs_->passwords = {row.entry};
        choose_mode(1);
        std::vector<std::string> texts;
        for (const auto& box : dialogs_->boxes) {
            texts.push_back(box.text);
            EXPECT_EQ(box.style, 16);
        }
        EXPECT_EQ(texts, row.boxes);
        EXPECT_EQ(c().mode_combo->currentText(), "标准查询");
        EXPECT_FALSE(context_.state.g_advanced_query);
        EXPECT_FALSE(context_.engine.is_open(kAdminAlias));
    }
}

TEST_F(QueryWindowTest, WithoutOrWithADamagedAdminFileTheModeStaysStandard) {
    // Without an admin file the window goes back to the standard mode without a box or a password
    // prompt. A file that exists but cannot be read gives one damage box, and again no prompt.
    ASSERT_NE(open(), nullptr);
    choose_mode(1); // before any login: silently back
    EXPECT_TRUE(dialogs_->boxes.empty());
    EXPECT_TRUE(dialogs_->password_titles.empty());
    EXPECT_EQ(c().mode_combo->currentText(), "标准查询");

    write_file(admin_database_file(scratch_.path()), "damaged");
    choose_mode(1);
    ASSERT_EQ(dialogs_->boxes.size(), 1u);
    EXPECT_EQ(dialogs_->boxes[0].text, "管理员密码库损坏，请与软件作者联系！");
    EXPECT_EQ(dialogs_->boxes[0].style, 16);
    EXPECT_EQ(c().mode_combo->currentText(), "标准查询");
    EXPECT_TRUE(dialogs_->password_titles.empty());
}

TEST_F(QueryWindowTest, TheHintShowsOnlyWhileTheDefaultPasswordIsInForce) {
    // While the default password is in force, the prompt title carries a hint after "请输入密码：" that
    // does not contain the password itself. Once a new query password is stored, the title is the
    // bare prompt and the new password is accepted.
    make_admin_file();
    ASSERT_NE(open(), nullptr);
    choose_mode(1); // cancelled
    ASSERT_EQ(dialogs_->password_titles.size(), 1u);
    const std::string hinted = dialogs_->password_titles[0];
    EXPECT_EQ(hinted.rfind("请输入密码：", 0), 0u);
    EXPECT_GT(hinted.size(), std::string("请输入密码：").size());
    EXPECT_EQ(hinted.find(context_.settings.default_query_password), std::string::npos);

    // The admin file is opened under kAdminAlias only for store_password and closed again, as the
    // window leaves it after its own checks.
    ASSERT_TRUE(context_.engine.open(admin_database_file(scratch_.path()), kAdminAlias,
                                     context_.settings.admin_file_password));
    ASSERT_TRUE(store_password(context_.engine, kQueryPassword, "new-query"));
    context_.engine.close(kAdminAlias);
    dialogs_->passwords = {"new-query"};
    choose_mode(1);
    ASSERT_EQ(dialogs_->password_titles.size(), 2u);
    EXPECT_EQ(dialogs_->password_titles[1], "请输入密码：");
    EXPECT_TRUE(context_.state.g_advanced_query);
}

TEST_F(QueryWindowTest, ACharacterOnAnotherControlReplacesTheNumber) {
    // A "7" typed on any of these controls replaces the number box text with "7", with the cursor
    // after it. It neither changes the mode nor presses a button: the close button would hide the
    // window.
    ASSERT_NE(open(), nullptr);
    c().number_edit->setText("69012");
    for (QWidget* control :
         {static_cast<QWidget*>(c().mode_combo), static_cast<QWidget*>(c().type_combo),
          static_cast<QWidget*>(c().entry_date_edit), static_cast<QWidget*>(c().close_button),
          static_cast<QWidget*>(c().zoom_button)}) {
        SCOPED_TRACE(control->objectName().toStdString());
        type_keys(control, "7");
        EXPECT_EQ(c().number_edit->text(), "7");
        EXPECT_EQ(c().number_edit->cursorPosition(), 1);
        EXPECT_EQ(c().mode_combo->currentText(), "标准查询");
        EXPECT_TRUE(window_->isVisible()) << "a space or key on a button does not press it";
        c().number_edit->setText("69012");
    }
}

TEST_F(QueryWindowTest, ZoomShowsTheFoundPictureAndNothingWithoutOne) {
    ASSERT_NE(open(), nullptr);
    int viewers = 0;
    QString title;
    QSize size;
    // The zero-delay timer fires inside the modal viewer's event loop. There it records the title
    // and size and rejects the viewer; without it, click() would block while the viewer is open.
    const auto close_viewer = [&] {
        QTimer::singleShot(0, [&] {
            if (auto* viewer =
                    qobject_cast<PictureViewWindow*>(QApplication::activeModalWidget())) {
                ++viewers;
                title = viewer->windowTitle();
                size = viewer->size();
                viewer->reject();
            }
        });
    };
    // No viewer opens before a record is found or for a record without a picture.
    c().zoom_button->click(); // nothing found yet
    type_keys(c().number_edit, std::string(kEanDollar) + "\r");
    c().zoom_button->click(); // a record without a picture
    EXPECT_EQ(viewers, 0);

    type_keys(c().number_edit, std::string(kEan) + "\r");
    close_viewer();
    c().zoom_button->click();
    EXPECT_EQ(viewers, 1);
    EXPECT_EQ(title, "宽度：266 高度：186");
    EXPECT_EQ(size, QSize(266, 186));

    // The name is kept, the file is gone.
    fs::remove(pictures() / (std::string(kEan) + ".png"));
    c().zoom_button->click();
    EXPECT_EQ(viewers, 1);
}

TEST_F(QueryWindowTest, ClosingFromTheWindowManagerEndsItLikeTheCloseButton) {
    make_admin_file();
    // Each pass opens a new window in advanced mode and closes it one way. Running the deferred
    // deletes lets the test check that the window is gone, the barcode database closed, the flag
    // reset and the main window restored.
    for (bool by_button : {true, false}) {
        SCOPED_TRACE(by_button ? "退出查询" : "window manager");
        ASSERT_NE(open(), nullptr);
        dialogs_->passwords = {"192735"};
        choose_mode(1);
        ASSERT_TRUE(context_.state.g_advanced_query);
        if (by_button)
            c().close_button->click();
        else
            window_->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window_.isNull());
        EXPECT_FALSE(context_.engine.is_open(kBarcodeAlias));
        EXPECT_FALSE(context_.state.g_advanced_query);
        EXPECT_FALSE(main_window_.isMinimized());
    }
}

TEST(PictureViewWindowTest, IsSizedTitledAndCentredByThePicture) {
    PictureViewWindow viewer(fixture_picture(320, 200));
    // The handler is called by hand to size and place the window.
    viewer.on_picture_view_window_created();
    EXPECT_EQ(viewer.frameGeometry().size(), QSize(320, 200));
    EXPECT_EQ(viewer.windowTitle(), "宽度：320 高度：200");
    const QRect screen = viewer.screen()->geometry();
    // The viewer is centred on its screen: on a 1920×1080 screen, for example, it sits at ((1920 −
    // 320) / 2, (1080 − 200) / 2) = (800, 440).
    EXPECT_EQ(viewer.pos(), QPoint((screen.width() - 320) / 2, (screen.height() - 200) / 2));
    EXPECT_TRUE(viewer.isModal());
}

} // namespace
} // namespace database::testing
