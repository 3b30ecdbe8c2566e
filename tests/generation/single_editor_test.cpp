/*
 * Tests the single-code editor page through its controls. It covers bar height parsing and
 * applying, the check digit label, type and magnification switches, which settings redraw, copying
 * settings to the batch page, and saving the kept picture. It also covers refusing UPC-E digits
 * that have no standard form, and how the database buttons react to other open windows. Most tests
 * use the MainWindowTest fixture, whose scripted dialogs record every message box. A drawn symbol
 * is read from the preview layout's g_preview_drawn flag, and boxes are taken with take_box_texts
 * so that each check sees only the boxes shown since the last one.
 */
#include "generation/bar_height.h"
#include "main_window_fixture.h"

#include "support/scratch_folder.h"
#include "symbols/magnification.h"

#include <QTest>

#include <array>
#include <functional>

namespace generation {
namespace {

using test_support::read_file;

// This is the warning given whenever a draw is asked for while the digits are missing or
// incomplete.
constexpr const char* kIncomplete = "字符数字没有输入或没有输入完整！";

// A height text and the hundredths of a millimetre it yields; nullopt means the text is refused.
struct HeightCase {
    const char* text;
    std::optional<int> hundredths;
};

// Eight and fifty millimetres are both accepted, while 7.99 and 50.01 are not. Text after a second
// point is ignored, so 12.3.4 gives 1230. A third decimal is dropped, not rounded, so 49.999 gives
// 4999.
constexpr std::array<HeightCase, 10> kHeightCases{{
    /* 0*/ {"8", 800},
    /* 1*/ {"50", 5000},
    /* 2*/ {"22.85", 2285},
    /* 3*/ {"30", 3000},
    /* 4*/ {"7.99", std::nullopt},
    /* 5*/ {"50.01", std::nullopt},
    /* 6*/ {"", std::nullopt},
    /* 7*/ {".", std::nullopt},
    /* 8*/ {"12.3.4", 1230},
    /* 9*/ {"49.999", 4999},
}};

TEST(BarHeight, AppliedOnlyFromEightToFiftyMillimetres) {
    // Calls the parser directly, without a window, so the table alone fixes its results.
    for (std::size_t i = 0; i < kHeightCases.size(); ++i)
        EXPECT_EQ(bar_height_from_text(kHeightCases[i].text), kHeightCases[i].hundredths)
            << "row " << i;
}

class SingleEditor : public MainWindowTest {
protected:
    // A complete EAN-13 code in the editor, drawn.
    void draw_code() {
        // Twelve digits are entered without choosing a type, so the current type must take twelve.
        c().digits_edit->setText("690123456789");
        c().preview_button->click();
        // If nothing was drawn, the assert stops the calling test.
        ASSERT_EQ(preview().g_preview_drawn, 1);
    }
};

TEST_F(SingleEditor, CheckDigitShowsOnlyWhileTheDigitsAreComplete) {
    struct Case {
        int type;
        const char* digits;
        const char* check;
    };
    // The label follows each edit. Being one digit short of the type's count, or having no digits
    // at all, leaves it empty.
    constexpr std::array<Case, 8> cases{{
        /* 0*/ {symbols::kEan13, "69012345678", ""},
        /* 1*/ {symbols::kEan13, "690123456789", "2"},
        /* 2*/ {symbols::kEan8, "690123", ""},
        /* 3*/ {symbols::kEan8, "6901234", "1"},
        /* 4*/ {symbols::kUpcA, "03600029145", "2"},
        /* 5*/ {symbols::kUpcE, "65432", ""},
        /* 6*/ {symbols::kUpcE, "654321", "7"},
        /* 7*/ {symbols::kUpcE, "", ""},
    }};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        choose(c().type_combo, cases[i].type);
        c().digits_edit->setText(cases[i].digits);
        EXPECT_EQ(c().check_digit_label->text(), cases[i].check) << "row " << i;
    }
    // Typing the twelfth digit shows the digit, deleting one empties the label again.
    choose(c().type_combo, symbols::kEan13);
    c().digits_edit->setText("69012345678");
    // Moves the cursor to the end without selecting, so the insert appends the twelfth digit as
    // typing would.
    c().digits_edit->end(false);
    c().digits_edit->insert("9");
    EXPECT_EQ(c().check_digit_label->text(), "2");
    // Removing a digit drops below twelve, and the label empties at once.
    c().digits_edit->backspace();
    EXPECT_EQ(c().check_digit_label->text(), "");
    EXPECT_TRUE(dialogs_->boxes.empty());
}

TEST_F(SingleEditor, TypeSwitchEmptiesTheBoxesAndKeepsTheDrawnSymbol) {
    struct Case {
        int type;
        int max_length;
        const char* caption;
        bool quiet_zone_enabled;
    };
    constexpr std::array<Case, 4> cases{{
        /* 0*/ {symbols::kUpcE, 6, "输入6个数字,自动生成校验码:", false},
        /* 1*/ {symbols::kUpcA, 11, "输入11个数字,自动生成校验码:", false},
        /* 2*/ {symbols::kEan8, 7, "输入7个数字,自动生成校验码:", true},
        /* 3*/ {symbols::kEan13, 12, "输入12个数字,自动生成校验码:", true},
    }};
    // The quiet-zone box is checked once, before the loop. Switching types may disable it but must
    // never clear it.
    c().quiet_zone_marks_check->setChecked(true);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        choose(c().type_combo, symbols::kEan13);
        // Each row starts from a drawn EAN-13 symbol, so the switch is seen against a drawn state.
        draw_code();
        const QImage before = c().preview_canvas->picture();
        choose(c().type_combo, cases[i].type);
        EXPECT_EQ(c().digits_edit->text(), "") << "row " << i;
        EXPECT_EQ(c().check_digit_label->text(), "") << "row " << i;
        EXPECT_EQ(c().digits_edit->maxLength(), cases[i].max_length) << "row " << i;
        EXPECT_EQ(c().digits_group->title(), cases[i].caption) << "row " << i;
        EXPECT_EQ(c().quiet_zone_marks_check->isEnabled(), cases[i].quiet_zone_enabled)
            << "row " << i;
        EXPECT_TRUE(c().quiet_zone_marks_check->isChecked()) << "row " << i;
        // The layout's type name follows the combo at once, while the drawn picture stays as it
        // was.
        EXPECT_EQ(preview().g_symbol_type_name, c().type_combo->currentText().toStdString());
        EXPECT_EQ(preview().g_preview_drawn, 1) << "row " << i;
        EXPECT_EQ(c().preview_canvas->picture(), before) << "row " << i;
    }
    EXPECT_TRUE(dialogs_->boxes.empty());
}

TEST_F(SingleEditor, MagnificationWritesItsDefaultHeightAndEndsACustomHeight) {
    struct Case {
        int item;
        const char* text;
    };
    // Each item writes the default height of 22.85 mm times its factor. Item 11 is 1.80, and 22.85
    // × 1.80 = 41.13. Item 0 is 0.80 and gives 18.28.
    constexpr std::array<Case, 5> cases{{
        /* 0*/ {11, "41.13"},
        /* 1*/ {13, "45.7"},
        /* 2*/ {0, "18.28"},
        /* 3*/ {3, "22.85"},
        /* 4*/ {9, "36.56"},
    }};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Each row first applies a 30 mm custom height, so that the magnification switch has a
        // custom height to end.
        c().bar_height_edit->setText("30");
        c().apply_height_button->click();
        ASSERT_EQ(preview().g_custom_bar_height, 1) << "row " << i;
        choose(c().magnification_combo, cases[i].item);
        EXPECT_EQ(c().bar_height_edit->text(), cases[i].text) << "row " << i;
        EXPECT_EQ(preview().g_custom_bar_height, 0) << "row " << i;
    }
}

TEST_F(SingleEditor, ApplyAcceptsEightToFiftyMillimetres) {
    struct Case {
        const char* text;
        int bar_height; // 0: refused
    };
    constexpr std::array<Case, 6> cases{{
        /* 0*/ {"8", 800},
        /* 1*/ {"50", 5000},
        /* 2*/ {"22.85", 2285},
        /* 3*/ {"7.99", 0},
        /* 4*/ {"50.01", 0},
        /* 5*/ {"", 0},
    }};
    c().digits_edit->setText("690123456789");
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // These values show whether a refused height touches anything: 1234 must survive a
        // refusal.
        preview().g_bar_height = 1234;
        preview().g_custom_bar_height = 0;
        preview().g_preview_drawn = 0;
        c().bar_height_edit->setText(cases[i].text);
        c().apply_height_button->click();
        if (cases[i].bar_height == 0) {
            ASSERT_EQ(dialogs_->boxes.size(), 1u) << "row " << i;
            EXPECT_EQ(dialogs_->boxes[0].text, "条码高度超出生成极限！");
            EXPECT_EQ(dialogs_->boxes[0].caption, "Zorvik:");
            EXPECT_EQ(dialogs_->boxes[0].style, 48);
            EXPECT_EQ(preview().g_bar_height, 1234) << "row " << i;
            EXPECT_EQ(preview().g_custom_bar_height, 0) << "row " << i;
            EXPECT_EQ(preview().g_preview_drawn, 0) << "row " << i;
        } else {
            EXPECT_TRUE(dialogs_->boxes.empty()) << "row " << i;
            EXPECT_EQ(preview().g_bar_height, cases[i].bar_height) << "row " << i;
            EXPECT_EQ(preview().g_custom_bar_height, 1) << "row " << i;
            EXPECT_EQ(preview().g_preview_drawn, 1) << "row " << i; // drawn even when it was not
        }
        // Clears the boxes so that each row's count starts from zero.
        dialogs_->boxes.clear();
    }
    // With an incomplete code a valid height still composes, which reports the code.
    c().digits_edit->setText("6901");
    c().bar_height_edit->setText("30");
    c().apply_height_button->click();
    EXPECT_EQ(take_box_texts(), std::vector<std::string>{kIncomplete});
    // The height is stored even though the draw it triggers is refused.
    EXPECT_EQ(preview().g_bar_height, 3000);
}

TEST_F(SingleEditor, CustomHeightLastsForEveryTypeUntilAMagnificationIsChosen) {
    draw_code();
    c().bar_height_edit->setText("30");
    c().apply_height_button->click();
    // Switching to EAN-8, redrawing and toggling the digits each keep the 30 mm height.
    choose(c().type_combo, symbols::kEan8);
    c().digits_edit->setText("6901234");
    c().preview_button->click();
    c().show_digits_check->click();
    EXPECT_EQ(preview().g_custom_bar_height, 1);
    EXPECT_EQ(preview().g_bar_height, 3000);
    // Only choosing a magnification ends the custom height. Here it is the default one, whose
    // height of 22.85 is written back.
    choose(c().magnification_combo, symbols::kDefaultMagnificationIndex - 1);
    EXPECT_EQ(preview().g_custom_bar_height, 0);
    EXPECT_EQ(c().bar_height_edit->text(), "22.85");
    EXPECT_TRUE(dialogs_->boxes.empty());
}

// Every setting redraws a drawn symbol and nothing else: a redraw with an incomplete code
// reports it and ends the drawn state.
TEST_F(SingleEditor, SettingsRedrawOnlyWhileASymbolIsDrawn) {
    // Each trigger changes one setting. The round argument makes round 1 differ from round 0: the
    // colour goes from 0xFF to 0x1FE, the magnification from item 0 to item 1, and a checkbox is
    // clicked a second time.
    struct Trigger {
        const char* name;
        std::function<void(MainControls&, int round)> act; // each round changes the setting
    };
    const std::array<Trigger, 9> triggers{{
        /* 0*/ {"show digits", [](MainControls& c, int) { c.show_digits_check->click(); }},
        /* 1*/ {"quiet zone", [](MainControls& c, int) { c.quiet_zone_marks_check->click(); }},
        /* 2*/ {"border", [](MainControls& c, int) { c.show_border_check->click(); }},
        /* 3*/ {"digit font", [](MainControls& c, int) { emit c.digit_font_combo->activated(0); }},
        /* 4*/ {"text font", [](MainControls& c, int) { emit c.text_font_combo->activated(0); }},
        /* 5*/ {"colour", [](MainControls& c, int r) { c.colour_picker->set_colour(0xFF << r); }},
        /* 6*/
        {"top text", [](MainControls& c, int r) { c.top_text_edit->setText(r ? "二" : "一"); }},
        /* 7*/
        {"bottom text",
         [](MainControls& c, int r) { c.bottom_text_edit->setText(r ? "二" : "一"); }},
        /* 8*/ {"magnification", [](MainControls& c, int r) { choose(c.magnification_combo, r); }},
    }};
    for (const Trigger& trigger : triggers) {
        // A fresh window for each trigger starts undrawn with default settings, so one trigger's
        // changes do not carry into the next. It still shares the fixture's scripted dialogs and
        // globals.
        MainWindow window;
        MainControls& w = window.controls();
        w.digits_edit->setText("690123456789");
        // Changing a setting before anything is drawn must neither draw nor warn.
        trigger.act(w, 0);
        EXPECT_EQ(window.preview_layout().g_preview_drawn, 0) << trigger.name;
        EXPECT_TRUE(dialogs_->boxes.empty()) << trigger.name;

        w.preview_button->click();
        // Removing a digit makes the code incomplete but leaves the drawn flag at 1 until a
        // setting changes.
        w.digits_edit->backspace(); // typing does not redraw
        EXPECT_EQ(window.preview_layout().g_preview_drawn, 1) << trigger.name;
        // The setting change now redraws with eleven digits, which fails: the flag drops to 0 and
        // the incomplete-digits warning is shown once.
        trigger.act(w, 1);
        EXPECT_EQ(window.preview_layout().g_preview_drawn, 0) << trigger.name;
        EXPECT_EQ(take_box_texts(), std::vector<std::string>{kIncomplete}) << trigger.name;
    }
}

TEST_F(SingleEditor, TabChangeToTheBatchPageCopiesThePreviewSettings) {
    // Two font names are added so that item 1 names a face that can be checked on the canvas.
    c().digit_font_combo->addItems({"Alpha", "Beta"});
    c().digit_font_combo->setCurrentIndex(1);
    c().colour_picker->set_colour(0x00FF00);
    c().magnification_combo->setCurrentIndex(11);
    c().type_combo->setCurrentIndex(symbols::kUpcA);
    // Showing page 1 copies the magnification, type name, digit font and colour to the drawing
    // canvas. Item 11 becomes 1.80.
    c().pages->setCurrentIndex(1);
    EXPECT_FLOAT_EQ(preview().g_magnification, 1.80f);
    EXPECT_EQ(preview().g_symbol_type_name, "UPC-A");
    EXPECT_EQ(c().drawing_canvas->target().state().font.face, "Beta");
    EXPECT_EQ(c().drawing_canvas->target().state().text_colour, 0x00FF00u);

    // Changing the controls and going back to page 0 copies nothing back and draws nothing, so the
    // values copied on the way to page 1 remain.
    c().magnification_combo->setCurrentIndex(0);
    c().type_combo->setCurrentIndex(symbols::kEan8);
    c().pages->setCurrentIndex(0);
    EXPECT_FLOAT_EQ(preview().g_magnification, 1.80f);
    EXPECT_EQ(preview().g_symbol_type_name, "UPC-A");
    EXPECT_EQ(preview().g_preview_drawn, 0);
}

TEST_F(SingleEditor, SavePictureWritesTheKeptPictureAndRefusesWithoutOne) {
    // With nothing drawn, the save is refused before any file dialog is requested.
    c().save_picture_button->click();
    EXPECT_EQ(take_box_texts(), std::vector<std::string>{"没有要保存的条码图片！"});
    EXPECT_TRUE(dialogs_->file_requests.empty());

    draw_code();
    // The length of 10 keeps the NUL byte after BM in the string, so a write that stopped at that
    // byte would fail the check below.
    preview().g_preview_picture = std::string("BM\0picture", 10);
    const std::string path = (scratch_ / "symbol.bmp").string();
    // A longer file already at the path must be replaced in full, with no tail of the old content
    // left.
    test_support::write_file(path, "an older, longer file to be replaced");
    // Three answers for three clicks: the path, a name without an extension, and a cancel.
    dialogs_->save_paths = {path, (scratch_ / "no extension").string(), std::nullopt};
    c().save_picture_button->click();
    c().save_picture_button->click();
    c().save_picture_button->click(); // cancelled
    EXPECT_EQ(read_file(path), preview().g_preview_picture);
    // The name without an extension is saved with .bmp added.
    EXPECT_EQ(read_file(scratch_ / "no extension.bmp"), preview().g_preview_picture);
    ASSERT_EQ(dialogs_->file_requests.size(), 3u);
    EXPECT_EQ(dialogs_->file_requests[0].filter, "BMP位图|*.bmp|");
    EXPECT_TRUE(dialogs_->boxes.empty());

    // A redraw with an incomplete code leaves the old picture, which is not saved.
    c().digits_edit->backspace();
    // The border toggle redraws with eleven digits, which fails. This ends the drawn state while
    // the kept bytes remain.
    c().show_border_check->click();
    // Drops the incomplete-digits box from the redraw, so only the save's answer is taken.
    dialogs_->boxes.clear();
    c().save_picture_button->click();
    EXPECT_EQ(take_box_texts(), std::vector<std::string>{"没有要保存的条码图片！"});
    // There is no fourth file request, because the refusal comes before the save dialog.
    EXPECT_EQ(dialogs_->file_requests.size(), 3u);
}

// A picture that cannot be written is reported, naming the file, and nothing is asked after.
TEST_F(SingleEditor, PictureThatCannotBeWrittenIsReported) {
    draw_code();
    // The parent folder does not exist, so the write must fail.
    const std::string path = (scratch_ / "missing folder" / "symbol.bmp").string();
    dialogs_->save_paths = {path};
    c().save_picture_button->click();
    ASSERT_EQ(dialogs_->boxes.size(), 1u);
    EXPECT_EQ(dialogs_->boxes[0].style, 16);
    EXPECT_EQ(dialogs_->boxes[0].caption, "Zorvik:");
    // The box text must contain the full path of the file.
    EXPECT_NE(dialogs_->boxes[0].text.find(path), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(path));
}

// Six UPC-E digits without a standard form scan as another code: typed into the editor, they
// are refused when drawn, and nothing can be saved or printed from them.
TEST_F(SingleEditor, TypedUpcEWithoutAStandardFormIsNotDrawn) {
    struct Case {
        const char* keys;
        const char* box; // nullptr: drawn
    };
    constexpr std::array<Case, 4> cases{{
        /* 0*/ {"120453", "此号码不是标准商品条形码，请核对！"}, // scans as 120450
        /* 1*/ {"123405", "此号码不是标准商品条形码，请核对！"}, // scans as 123454
        /* 2*/ {"120450", nullptr},
        /* 3*/ {"123454", nullptr},
    }};
    // Showing the window and waiting until it is exposed lets the key and mouse events reach the
    // digit box as a user's would.
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    choose(c().type_combo, symbols::kUpcE);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        c().digits_edit->setFocus();
        // Ctrl+A followed by Delete clears the box through key events before each row is typed.
        QTest::keyClick(c().digits_edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(c().digits_edit, Qt::Key_Delete);
        QTest::keyClicks(c().digits_edit, cases[i].keys);
        // Checks that every key was accepted, so any refusal below comes from the draw and not
        // from the editor.
        ASSERT_EQ(c().digits_edit->text(), cases[i].keys) << "row " << i;
        QTest::mouseClick(c().preview_button, Qt::LeftButton);
        EXPECT_EQ(preview().g_preview_drawn, cases[i].box ? 0 : 1) << "row " << i;
        if (cases[i].box) {
            ASSERT_EQ(dialogs_->boxes.size(), 1u) << "row " << i;
            EXPECT_EQ(dialogs_->boxes[0].style, platform::kWarning) << "row " << i;
            EXPECT_EQ(take_box_texts(), std::vector<std::string>{cases[i].box}) << "row " << i;
            // After a refused draw, printing finds nothing to print and says so.
            c().print_button->click();
            EXPECT_EQ(take_box_texts(), std::vector<std::string>{"没有要打印的条码！"});
        }
        EXPECT_TRUE(dialogs_->boxes.empty()) << "row " << i;
    }
}

TEST_F(SingleEditor, DatabaseButtonsRefuseWhileTheOtherWindowIsOpen) {
    // The widget is never shown, yet its object name is enough to make the database management
    // button refuse.
    QWidget query;
    query.setObjectName("QueryWindow");
    c().manage_database_button->click();
    EXPECT_EQ(take_box_texts(), std::vector<std::string>{"请先关闭查询窗口！！"});
    // Clearing the name stops the widget from counting as the query window.
    query.setObjectName("");

    QWidget database;
    database.setObjectName("DatabaseWindow");
    // A minimized window named DatabaseWindow makes the query button refuse with its own message.
    database.showMinimized();
    c().query_database_button->click();
    EXPECT_EQ(take_box_texts(), std::vector<std::string>{"请先退出条码库管理窗口！！"});
    EXPECT_EQ(dialogs_->boxes.size(), 0u);

    // With the database window open, the management button restores that window and minimizes the
    // main window instead of warning.
    window_->show();
    c().manage_database_button->click();
    EXPECT_FALSE(database.windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(window_->windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(dialogs_->boxes.empty());

    database.setObjectName("");
    query.setObjectName("QueryWindow");
    query.showMinimized();
    window_->showNormal();
    // Likewise, the query button brings back the minimized query window and minimizes the main
    // window.
    c().query_database_button->click();
    EXPECT_FALSE(query.windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(window_->windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(dialogs_->boxes.empty());
}

} // namespace
} // namespace generation
