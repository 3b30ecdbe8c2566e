#include "main_window_fixture.h"

#include "generation/separator_window.h"
#include "printing/label_print_window.h"
#include "printing/print_records.h"
#include "support/modal_watch.h"
#include "support/scratch_folder.h"

#include <QApplication>
#include <QHeaderView>
#include <QTimer>

#include <array>

namespace generation {
namespace {

using test_support::read_file;
using test_support::write_file;

enum class Answer { kSpace, kLine, kCancel, kFrame };

// Answers the separator window once its modal loop runs.
void answer_separator(Answer answer) {
    when_modal<SeparatorWindow>([answer](SeparatorWindow* window) {
        EXPECT_EQ(window->windowTitle(), "Zorvik");
        EXPECT_TRUE(window->space_radio()->isChecked());
        switch (answer) {
        case Answer::kSpace:
            window->ok_button()->click();
            break;
        case Answer::kLine:
            window->line_radio()->setChecked(true);
            window->ok_button()->click();
            break;
        case Answer::kCancel:
            window->cancel_button()->click();
            break;
        case Answer::kFrame:
            window->close();
            break;
        }
    });
}

class CodeLists : public MainWindowTest {
protected:
    std::string path(const char* name) { return (scratch_ / name).string(); }

    void save(Answer answer, const std::string& file, int question_answer = platform::kNo) {
        answer_separator(answer);
        dialogs_->save_paths.push_back(file);
        dialogs_->box_answers.push_back(question_answer);
        c().save_text_button->click();
    }
    void load(const std::string& file) {
        dialogs_->open_paths.push_back(file);
        c().load_text_button->click();
    }
};

TEST_F(CodeLists, CheckedRowsAreSavedWithTheChosenSeparator) {
    put_rows({"6901234567892", "-6901234567000", "6901234567908", "6901234567915"});
    save(Answer::kSpace, path("spaced.txt"));
    save(Answer::kLine, path("lined.txt"), platform::kYes);
    EXPECT_EQ(read_file(path("spaced.txt")), "6901234567892 6901234567908 6901234567915");
    EXPECT_EQ(read_file(path("lined.txt")).size(), 43u);
    EXPECT_EQ(read_file(path("lined.txt")), "6901234567892\r\n6901234567908\r\n6901234567915");

    ASSERT_EQ(dialogs_->boxes.size(), 2u);
    EXPECT_EQ(dialogs_->boxes[0].text, "写出文件成功！您是否要打开查看？");
    EXPECT_EQ(dialogs_->boxes[0].style, 36);
    EXPECT_EQ(dialogs_->boxes[0].caption, "Zorvik:");
    EXPECT_EQ(desktop_->opened, std::vector<std::string>{path("lined.txt")});
    ASSERT_EQ(dialogs_->file_requests.size(), 2u);
    EXPECT_EQ(dialogs_->file_requests[0].filter, "文本文件(TXT)|*.txt");
    EXPECT_EQ(window_->batch_state().separator.g_separate_by_line, 1);
    EXPECT_EQ(window_->batch_state().separator.g_separate_by_space, 0);
}

TEST_F(CodeLists, SeparatorWindowClosedWithoutConfirmingWritesNothing) {
    put_rows({"6901234567892"});
    save(Answer::kSpace, path("first.txt"));
    for (const Answer answer : {Answer::kCancel, Answer::kFrame}) {
        dialogs_->boxes.clear();
        dialogs_->file_requests.clear();
        dialogs_->save_paths.clear();
        answer_separator(answer);
        c().save_text_button->click();
        EXPECT_TRUE(dialogs_->file_requests.empty());
        EXPECT_TRUE(dialogs_->boxes.empty());
        EXPECT_EQ(window_->batch_state().separator.g_separate_by_space, 0);
        EXPECT_EQ(window_->batch_state().separator.g_separate_by_line, 0);
    }
}

TEST_F(CodeLists, NothingCheckedOrNoFileChosenWritesNothing) {
    put_rows({"-6901234567892"});
    save(Answer::kSpace, path("none.txt"));
    ASSERT_EQ(dialogs_->boxes.size(), 1u);
    EXPECT_EQ(dialogs_->boxes[0].text, "没有选择要保存的条码！");
    EXPECT_EQ(dialogs_->boxes[0].style, 16);
    EXPECT_FALSE(std::filesystem::exists(path("none.txt")));

    dialogs_->boxes.clear();
    put_rows({"6901234567892"});
    answer_separator(Answer::kSpace);
    c().save_text_button->click(); // the save dialog is cancelled
    EXPECT_TRUE(dialogs_->boxes.empty());
    EXPECT_EQ(dialogs_->file_requests.size(), 2u);
}

// A list that cannot be written is reported, naming the file, and the question does not follow.
TEST_F(CodeLists, ListThatCannotBeWrittenIsReported) {
    put_rows({"6901234567892"});
    const std::string file = path("missing folder/codes.txt");
    save(Answer::kLine, file, platform::kYes);
    ASSERT_EQ(dialogs_->boxes.size(), 1u);
    EXPECT_EQ(dialogs_->boxes[0].style, 16);
    EXPECT_EQ(dialogs_->boxes[0].caption, "Zorvik:");
    EXPECT_NE(dialogs_->boxes[0].text.find(file), std::string::npos);
    EXPECT_TRUE(desktop_->opened.empty());
}

TEST_F(CodeLists, ReadingTakesTheTypeFromTheFirstCode) {
    struct Case {
        std::string bytes;
        std::vector<std::string> codes;
        int type_after; // both type boxes
        const char* note;
    };
    const std::array<Case, 6> cases{{
        /* 0*/ {"6901234567892 6901234567908",
                {"6901234567892", "6901234567908"},
                symbols::kEan13,
                "space"},
        /* 1*/
        {"6901234567892\r\n6901234567908\r\n",
         {"6901234567892", "6901234567908"},
         symbols::kEan13,
         "CR LF after each, no empty last row"},
        /* 2*/ {"69012341\r\n69012358", {"69012341", "69012358"}, symbols::kEan8, "EAN-8"},
        /* 3*/ {"036000291452", {"036000291452"}, symbols::kUpcA, "UPC-A"},
        /* 4*/ {"6543217  x", {"6543217", "", "x"}, symbols::kUpcE, "empty and odd pieces kept"},
        /* 5*/
        {"6901234567 6901234567892",
         {"6901234567", "6901234567892"},
         symbols::kEan8,
         "10 characters keep the type"},
    }};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // EAN-8 selected in both boxes, with the captions and limits of EAN-8.
        choose(c().batch_type_combo, symbols::kEan8);
        const std::string file = path("codes.txt");
        write_file(file, cases[i].bytes);
        load(file);
        const char* type_name = symbols::kSymbolTypes[cases[i].type_after].name.data();
        std::vector<Row> expected;
        for (const std::string& code : cases[i].codes)
            expected.push_back({code, type_name, true});
        EXPECT_EQ(rows(), expected) << "row " << i << ": " << cases[i].note;
        EXPECT_EQ(c().batch_type_combo->currentIndex(), cases[i].type_after) << "row " << i;
        EXPECT_EQ(c().type_combo->currentIndex(), cases[i].type_after) << "row " << i;
        EXPECT_EQ(preview().g_symbol_type_name, type_name) << "row " << i;
        // The selection handlers did not run.
        EXPECT_EQ(c().start_group->title(), "请输入7个起始条码数字:") << "row " << i;
        EXPECT_EQ(c().digits_edit->maxLength(), 7) << "row " << i;
    }
    EXPECT_TRUE(dialogs_->boxes.empty());
}

TEST_F(CodeLists, UnreadableOrEmptyFileLeavesTheList) {
    put_rows({"6901234567892"});
    write_file(path("empty.txt"), std::string("\0 6901234567908", 15));
    load(path("empty.txt"));
    load(path("missing.txt"));
    c().load_text_button->click(); // cancelled
    EXPECT_EQ(rows(), (std::vector<Row>{{"6901234567892", "EAN-13", true}}));
    EXPECT_TRUE(dialogs_->boxes.empty());
}

// Reading a list switches the type boxes without their handlers; the editor's digits of the
// old type then do not fit, and no symbol is drawn with the old type's check digit.
TEST_F(CodeLists, ListOfAnotherTypeNeverGivesASymbolWithAWrongCheckDigit) {
    c().digits_edit->setText("690123456796");
    ASSERT_EQ(c().check_digit_label->text(), "0"); // EAN-13
    c().preview_button->click();
    ASSERT_EQ(preview().g_preview_drawn, 1);

    write_file(path("upca.txt"), "036000291452\r\n042100005264");
    load(path("upca.txt"));
    ASSERT_EQ(c().type_combo->currentIndex(), symbols::kUpcA);
    EXPECT_EQ(c().check_digit_label->text(), "");
    c().preview_button->click();
    EXPECT_EQ(preview().g_preview_drawn, 0);
    EXPECT_EQ(take_box_texts(), std::vector<std::string>{"字符数字没有输入或没有输入完整！"});
    c().print_button->click();
    EXPECT_EQ(take_box_texts(), std::vector<std::string>{"没有要打印的条码！"});

    // Digits that fit, under a label that shows another check digit (4 is UPC-A's for them).
    c().digits_edit->setMaxLength(11);
    c().digits_edit->setText("69012345679");
    ASSERT_EQ(c().check_digit_label->text(), "4");
    c().preview_button->click();
    ASSERT_EQ(preview().g_preview_drawn, 1);
    c().check_digit_label->setText("0");
    window_->build_label_template();
    const auto& elements = printing::print_records().g_label_elements;
    ASSERT_FALSE(elements.empty());
    EXPECT_EQ(elements[0].body.barcode.code, "690123456794");
    c().preview_button->click();
    EXPECT_EQ(preview().g_preview_drawn, 0);
    EXPECT_EQ(take_box_texts(), std::vector<std::string>{"字符数字没有输入或没有输入完整！"});
}

// A row shows in the type of "条码类型组合框2", which the list set, not in the type of the last
// generated run.
TEST_F(CodeLists, RowOfAReadListShowsInTheListsType) {
    write_file(path("upca.txt"), "036000291452 042100005264");
    load(path("upca.txt"));
    click_row(1);
    EXPECT_EQ(c().type_combo->currentIndex(), symbols::kUpcA);
    EXPECT_EQ(c().digits_edit->text(), "04210000526");
    EXPECT_EQ(c().check_digit_label->text(), "4");
    EXPECT_EQ(preview().g_preview_drawn, 1);
    EXPECT_TRUE(dialogs_->boxes.empty());
}

// A listed code with a character that is no digit is an incomplete code: never drawn, never
// queued for labels.
TEST_F(CodeLists, CodeWithANonDigitIsNeverDrawnOrPrinted) {
    write_file(path("codes.txt"), "69012345678A2 6901234567892");
    load(path("codes.txt"));
    ASSERT_EQ(rows().size(), 2u);
    click_row(0);
    EXPECT_EQ(c().check_digit_label->text(), "");
    EXPECT_EQ(preview().g_preview_drawn, 0);
    ASSERT_EQ(dialogs_->boxes.size(), 1u);
    EXPECT_EQ(dialogs_->boxes[0].text, "字符数字没有输入或没有输入完整！");
    EXPECT_EQ(dialogs_->boxes[0].style, platform::kWarning);
    dialogs_->boxes.clear();

    click_row(1);
    ASSERT_EQ(preview().g_preview_drawn, 1);
    const test_support::ModalWatch<printing::LabelPrintWindow> print_window;
    c().batch_print_button->click();
    EXPECT_EQ(print_window.opened(), 0);
    ASSERT_EQ(dialogs_->boxes.size(), 1u);
    EXPECT_EQ(dialogs_->boxes[0].text,
              "1 个条码不是标准商品条形码，无法打印预览！\r\n69012345678A2");
    EXPECT_EQ(dialogs_->boxes[0].style, platform::kError);
    EXPECT_TRUE(printing::print_records().g_print_codes.empty());
}

// The code column was 100 pixels wide for the font it was written for.
TEST_F(CodeLists, CodeColumnHoldsAThirteenDigitCodeWithItsCheckBox) {
    put_rows({"6901234567892", "8888888888888"});
    common::RowListView* list = c().batch_list;
    const QAbstractItemView* view = list; // what the view itself would need for the rows
    EXPECT_GE(list->header()->sectionSize(0), view->sizeHintForColumn(0));
    EXPECT_GE(list->header()->sectionSize(0), 100);
}

// Every row that a code list brings shows whole, on one line with its check box: a code of 13
// characters with letters, and a text with a bare LF inside, which is one row (only CR LF
// separates the rows).
TEST_F(CodeLists, EveryReadRowShowsWholeOnOneLine) {
    struct Case {
        const char* bytes;
        const char* note;
    };
    const std::array<Case, 2> cases{{
        /* 0*/ {"69012345678WW 6901234567892", "letters"},
        /* 1*/ {"6901234567892\n6901234567908\r\n6901234567915", "a bare LF in the first row"},
    }};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].note);
        write_file(path("codes.txt"), cases[i].bytes);
        load(path("codes.txt"));
        common::RowListView* list = c().batch_list;
        ASSERT_EQ(list->row_count(), 2);
        const QAbstractItemView* view = list; // what the view draws for each row
        const QSize odd = view->sizeHintForIndex(list->model()->index(0, 0));
        const QSize plain = view->sizeHintForIndex(list->model()->index(1, 0));
        EXPECT_LE(odd.width(), list->header()->sectionSize(0));
        EXPECT_EQ(odd.height(), plain.height()) << "one line";
    }
}

} // namespace
} // namespace generation
