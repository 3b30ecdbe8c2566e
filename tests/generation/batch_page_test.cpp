/*
 * GUI tests of the main window's batch page, driven through the MainWindowTest helpers, which fill
 * the form, click, read back the list rows and collect message box texts. They check the codes
 * generated for each mode and type, the done and limit messages, and the count box set to the
 * number actually generated. They also check refusals of wrong start codes, how the batch type
 * resets the start box and the single-code page, and shuffling. Other cases cover ignoring a
 * second start during a running generation, loading a clicked row into the editor, and queuing
 * checked rows for the label print window.
 */
#include "main_window_fixture.h"

#include "printing/label_print_window.h"
#include "printing/print_records.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <array>

namespace generation {
namespace {

// The box text shown after every run, including runs cut short or of count zero.
constexpr const char* kDone = "生成完毕！";

// The box text shown when the serial limit stops a run early, with the number of codes actually
// generated.
std::string limit_message(int generated) {
    return "根据编码规则只能生成" + std::to_string(generated) + "个条码，请核对！";
}

using BatchPage = MainWindowTest;

TEST_F(BatchPage, GenerationExamplesListTheirCodesChecked) {
    enum Mode { kUp, kDown, kCopy };
    struct Case {
        int type;
        const char* start;
        Mode mode;
        const char* count;
        std::vector<std::string> codes;
        std::vector<std::string> boxes;
        const char* count_after;
    };
    const std::array<Case, 7> cases{{
        /* 0*/ {symbols::kEan13,
                "690123456789",
                kUp,
                "3",
                {"6901234567892", "6901234567908", "6901234567915"},
                {kDone},
                "3"},
        /* 1*/
        {symbols::kEan13,
         "690123499998",
         kUp,
         "5",
         {"6901234999983", "6901234999990"},
         {limit_message(2), kDone},
         "2"},
        /* 2*/ {symbols::kUpcE, "123000", kDown, "3", {"1230004"}, {limit_message(1), kDone}, "1"},
        /* 3*/
        {symbols::kEan8, "6901002", kDown, "3", {"69010026", "69010019", "69010002"}, {kDone}, "3"},
        /* 4*/
        {symbols::kEan13,
         "690123456789",
         kCopy,
         "4",
         {"6901234567892", "6901234567892", "6901234567892", "6901234567892"},
         {kDone},
         "4"},
        /* 5*/ {symbols::kEan13, "690123456789", kUp, "0", {}, {kDone}, "0"},
        // 123460 would be of manufacturer 12000, not 12345.
        /* 6*/
        {symbols::kUpcE,
         "123456",
         kUp,
         "10",
         {"1234565", "1234572", "1234589", "1234596"},
         {limit_message(4), kDone},
         "4"},
    }};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& k = cases[i];
        // An earlier row is put in first. The expected rows below hold only the new codes, so a
        // generation must replace the list.
        put_rows({"an earlier row"});
        // Indexed by the Mode values, so their order must match kUp, kDown and kCopy.
        QRadioButton* modes[] = {c().increasing_radio, c().decreasing_radio, c().copy_radio};
        generate(k.type, k.start, k.count, modes[k.mode]);
        std::vector<Row> expected;
        for (const std::string& code : k.codes)
            expected.push_back({code, std::string(symbols::kSymbolTypes[k.type].name), true});
        EXPECT_EQ(rows(), expected) << "row " << i;
        EXPECT_EQ(take_box_texts(), k.boxes) << "row " << i;
        // The count box is corrected to the number generated, e.g. "5" becomes "2" in row 1.
        EXPECT_EQ(c().count_edit->text(), k.count_after) << "row " << i;
        // The shared list of generated codes must be emptied once the run is over.
        EXPECT_TRUE(globals().g_generated_codes.empty()) << "row " << i;
        EXPECT_EQ(window_->batch_state().g_batch_type, k.type) << "row " << i;
    }
}

TEST_F(BatchPage, GenerationCaptionsUseTheMessageTitle) {
    globals().g_message_title = "Title:";
    generate(symbols::kEan13, "690123456789", "1");
    ASSERT_EQ(dialogs_->boxes.size(), 1u);
    EXPECT_EQ(dialogs_->boxes[0].caption, "Title:");
    // The done box uses style 64, unlike the 48 of the refusals tested below.
    EXPECT_EQ(dialogs_->boxes[0].style, 64);
}

TEST_F(BatchPage, WrongStartCodesGenerateNothing) {
    struct Case {
        int type;
        const char* start;
        const char* message;
    };
    constexpr std::array<Case, 7> cases{{
        /* 0*/ {symbols::kEan13, "", "请输入起始条码数字！"},
        /* 1*/ {symbols::kEan13, "12345", "长度不对！应为12个数字。"},
        /* 2*/ {symbols::kEan8, "123456", "长度不对！应为7个数字。"},
        /* 3*/ {symbols::kUpcA, "1234567890", "长度不对！应为11个数字。"},
        /* 4*/ {symbols::kUpcE, "12345", "长度不对！应为6个数字。"},
        /* 5*/ {symbols::kUpcE, "120453", "此号码不是标准商品条形码，请核对！"}, // as 120450
        /* 6*/ {symbols::kUpcE, "123405", "此号码不是标准商品条形码，请核对！"}, // as 123454
    }};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // The one existing row must still be there after a refusal.
        put_rows({"6901234567892"});
        generate(cases[i].type, cases[i].start, "3");
        ASSERT_EQ(dialogs_->boxes.size(), 1u) << "row " << i;
        EXPECT_EQ(dialogs_->boxes[0].style, 48) << "row " << i;
        EXPECT_EQ(take_box_texts(), std::vector<std::string>{cases[i].message}) << "row " << i;
        EXPECT_EQ(rows().size(), 1u) << "row " << i;
        // A refusal must not leave an override cursor set.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "row " << i;
    }
}

TEST_F(BatchPage, BatchTypeSetsTheStartBoxAndTheSingleCodePageFollows) {
    struct Case {
        int type;
        const char* caption;
        int max_length;
    };
    constexpr std::array<Case, 4> cases{{
        /* 0*/ {symbols::kEan8, "请输入7个起始条码数字:", 7},
        /* 1*/ {symbols::kUpcA, "请输入11个起始条码数字:", 11},
        /* 2*/ {symbols::kUpcE, "请输入6个起始条码数字:", 6},
        /* 3*/ {symbols::kEan13, "请输入12个起始条码数字:", 12},
    }};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Both boxes are filled first, to show that choosing a type clears them.
        c().start_edit->setText("123456");
        c().digits_edit->setText("123456");
        choose(c().batch_type_combo, cases[i].type);
        EXPECT_EQ(c().start_edit->text(), "") << "row " << i;
        EXPECT_EQ(c().start_check_digit_label->text(), "") << "row " << i;
        EXPECT_EQ(c().start_group->title(), cases[i].caption) << "row " << i;
        EXPECT_EQ(c().start_edit->maxLength(), cases[i].max_length) << "row " << i;
        EXPECT_EQ(c().type_combo->currentIndex(), cases[i].type) << "row " << i;
        EXPECT_EQ(c().digits_edit->text(), "") << "row " << i;
        EXPECT_EQ(c().digits_edit->maxLength(), cases[i].max_length) << "row " << i;
        // The preview's type name follows the batch type too.
        EXPECT_EQ(preview().g_symbol_type_name, symbols::kSymbolTypes[cases[i].type].name);
    }
    c().start_edit->setText("690123456789");
    // The check digit shows only once all 12 digits are in. After a backspace leaves 11, the label
    // is blank again.
    EXPECT_EQ(c().start_check_digit_label->text(), "2");
    c().start_edit->backspace();
    EXPECT_EQ(c().start_check_digit_label->text(), "");
}

TEST_F(BatchPage, ShuffleOfTwoKeepsTheOrderAndOfMoreKeepsEveryCode) {
    c().shuffle_check->setChecked(true);
    // Two codes keep their order, since a list shorter than three is not shuffled.
    generate(symbols::kEan13, "690123456789", "2");
    EXPECT_EQ(rows(), (std::vector<Row>{{"6901234567892", "EAN-13", true},
                                        {"6901234567908", "EAN-13", true}}));
    generate(symbols::kEan13, "690123456789", "30");
    std::vector<std::string> listed;
    for (const Row& row : rows())
        listed.push_back(row.code);
    std::vector<std::string> sorted = listed;
    std::sort(sorted.begin(), sorted.end());
    // The 30 codes must not all stay in order, yet they must be distinct, 30 in number, and
    // include the start code.
    EXPECT_NE(listed, sorted);
    EXPECT_EQ(sorted.front(), "6901234567892");
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    EXPECT_EQ(sorted.size(), 30u);
}

// A second "生成" while a run processes window events does nothing, so the run stays whole.
TEST_F(BatchPage, SecondGenerateDuringARunDoesNothing) {
    bool clicked_during_run = false;
    // A zero-delay single shot runs during the event processing inside the run, where it tries to
    // start a second run from another code.
    QTimer::singleShot(0, window_.get(), [&] {
        clicked_during_run = window_->batch_state().generation_running;
        c().start_edit->setText("690123400000");
        c().generate_button->click();
    });
    generate(symbols::kEan13, "690123456789", "50");
    EXPECT_TRUE(clicked_during_run);
    EXPECT_EQ(take_box_texts(), std::vector<std::string>{kDone});
    const std::vector<Row> listed = rows();
    ASSERT_EQ(listed.size(), 50u);
    EXPECT_EQ(listed.front().code, "6901234567892");
    // The last code is the 50th from the start: serial 456789 + 49 = 456838, plus check digit 7.
    // The second start changed nothing.
    EXPECT_EQ(listed.back().code, "6901234568387");
    EXPECT_FALSE(window_->batch_state().generation_running);
}

// Not only the window's own posted events: a due timer, which only a full pass of the message
// loop handles, fires during the run, too.
TEST_F(BatchPage, DueTimerFiresDuringARun) {
    bool fired_during_run = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout,
                     [&] { fired_during_run = window_->batch_state().generation_running; });
    // The timer is already due when generation begins, so only event processing inside the run can
    // fire it before the run ends.
    timer.start(0);
    generate(symbols::kEan13, "690123456789", "50");
    EXPECT_TRUE(fired_during_run);
    EXPECT_EQ(rows().size(), 50u);
}

TEST_F(BatchPage, ClickedRowGoesIntoTheEditorAndIsDrawn) {
    // Decreasing from 6901002 lists 69010026, 69010019 and 69010002.
    generate(symbols::kEan8, "6901002", "3", c().decreasing_radio);
    // Another page and another type are set first, to show that the click sets both.
    c().pages->setCurrentIndex(1);
    c().type_combo->setCurrentIndex(symbols::kUpcA);
    click_row(1);
    EXPECT_EQ(c().type_combo->currentIndex(), symbols::kEan8);
    EXPECT_EQ(c().digits_edit->text(), "6901001");
    // Row 1 is 69010019, so the editor gets 6901001 and the label shows its check digit 9.
    EXPECT_EQ(c().check_digit_label->text(), "9");
    EXPECT_EQ(preview().g_preview_drawn, 1);
    EXPECT_EQ(preview().g_symbol_type_name, "EAN-8");
    EXPECT_EQ(take_box_texts(), std::vector<std::string>{kDone});

    c().batch_list->clear_rows();
    // A click with no rows leaves the editor as it was.
    window_->on_main_batch_list_clicked();
    EXPECT_EQ(c().digits_edit->text(), "6901001");
}

// Qt cuts a text to the box's length limit; a code too long for the type must stay whole and
// show as incomplete rather than become another code.
TEST_F(BatchPage, RowLongerThanTheBatchTypeShowsAsIncomplete) {
    // Makes EAN-8, with its 7-digit limit, the batch type before the longer row is clicked.
    generate(symbols::kEan8, "6901002", "1");
    put_rows({"6901234567892"});
    dialogs_->boxes.clear();
    click_row(0);
    // The box holds the 13-digit code less its last digit, 12 digits, not cut to 7.
    EXPECT_EQ(c().digits_edit->text(), "690123456789");
    EXPECT_EQ(c().check_digit_label->text(), "");
    EXPECT_EQ(preview().g_preview_drawn, 0);
    EXPECT_EQ(take_box_texts(), std::vector<std::string>{"字符数字没有输入或没有输入完整！"});
}

TEST_F(BatchPage, PrintSelectionQueuesTheCheckedCodes) {
    // The first click has an empty list and the second has only these two rows, and each gives the
    // same box with nothing queued.
    c().batch_print_button->click();
    put_rows({"-6901234567892", "-6901234567908"});
    c().batch_print_button->click();
    EXPECT_EQ(take_box_texts(),
              (std::vector<std::string>{"没有要打印的条码！", "没有要打印的条码！"}));
    EXPECT_TRUE(printing::print_records().g_print_codes.empty());
    EXPECT_EQ(preview().g_preview_drawn, 0);

    // The three UPC-A codes end 452, 469 and 476. Row 0 is then unchecked, so only the last two
    // should be queued.
    generate(symbols::kUpcA, "03600029145", "3");
    c().batch_list->set_checked(0, false);
    // The type is changed first, to show that printing loads the first queued code's type into the
    // editor.
    c().type_combo->setCurrentIndex(symbols::kEan13);
    dialogs_->boxes.clear();
    std::vector<std::string> queued_while_open;
    QString count_while_open;
    // Runs while the print window is open: it records the queue and the window's count box, then
    // closes the window.
    when_modal<printing::LabelPrintWindow>([&](printing::LabelPrintWindow* window) {
        queued_while_open = printing::print_records().g_print_codes;
        count_while_open = window->controls().count_edit->text();
        window->controls().exit_button->click();
    });
    c().batch_print_button->click();
    EXPECT_EQ(queued_while_open, (std::vector<std::string>{"036000291469", "036000291476"}));
    EXPECT_EQ(count_while_open, "2");
    // The queue is emptied once the print window closes.
    EXPECT_TRUE(printing::print_records().g_print_codes.empty());
    EXPECT_EQ(c().type_combo->currentIndex(), symbols::kUpcA);
    // The editor holds the first queued code, 036000291469, without its check digit, and its
    // preview is drawn once.
    EXPECT_EQ(c().digits_edit->text(), "03600029146");
    EXPECT_EQ(c().check_digit_label->text(), "9");
    EXPECT_EQ(preview().g_preview_drawn, 1);
    EXPECT_TRUE(dialogs_->boxes.empty());
    // The label template is built from that preview, with the first queued code.
    const auto barcode =
        std::find_if(printing::print_records().g_label_elements.begin(),
                     printing::print_records().g_label_elements.end(),
                     [](const printing::LabelElement& e) { return e.body.kind == 8; });
    ASSERT_NE(barcode, printing::print_records().g_label_elements.end());
    EXPECT_EQ(barcode->body.barcode.code, "036000291469");
    EXPECT_EQ(barcode->body.barcode.type, symbols::kUpcA);
}

TEST_F(BatchPage, ClearEmptiesTheList) {
    generate(symbols::kEan13, "690123456789", "3");
    c().clear_button->click();
    EXPECT_TRUE(rows().empty());
}

} // namespace
} // namespace generation
