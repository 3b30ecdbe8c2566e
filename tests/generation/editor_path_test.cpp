/*
 * Walks one user through a shown main window. The user types a code, previews and restyles it,
 * saves the picture and reads it back with a barcode reader. The user then generates a batch,
 * saves the checked rows as a CR LF list, clears the list and loads it again. The separator window
 * and the file dialogs are answered in advance through when_modal and the fake dialogs, so each
 * click returns.
 */
#include "main_window_fixture.h"

#include "generation/separator_window.h"
#include "platform/fonts.h"
#include "support/barcode_reader.h"
#include "support/scratch_folder.h"

#include <QApplication>
#include <QTimer>

namespace generation {
namespace {

using test_support::read_file;

// One user's way through both pages of a started window, off-screen.
class EditorPath : public MainWindowTest {
protected:
    // The font lists as start-up fills them; the splash window is left to the start-up tests.
    void SetUp() override {
        // Both font lists get the installed families, so the style steps run with the same choices
        // a started window has.
        for (const std::string& family : platform::installed_font_families()) {
            c().digit_font_combo->addItem(QString::fromStdString(family));
            c().text_font_combo->addItem(QString::fromStdString(family));
        }
        window_->show();
    }
};

TEST_F(EditorPath, CodeToPictureAndBatchToTextAndBack) {
    c().digits_edit->setText("690123456789");
    c().preview_button->click();
    ASSERT_EQ(preview().g_preview_drawn, 1);
    // Index 8 of the magnification list is expected to set magnification 1.50 and a bar height of
    // 34.28 while keeping the preview drawn.
    choose(c().magnification_combo, 8);
    EXPECT_EQ(c().bar_height_edit->text(), "34.28");
    c().top_text_edit->setText("样品");
    c().bottom_text_edit->setText("Zorvik");
    EXPECT_EQ(preview().g_preview_drawn, 1);
    EXPECT_FLOAT_EQ(preview().g_magnification, 1.50f);

    // The border check box matters only for printing: the same picture again.
    const std::string picture = preview().g_preview_picture;
    c().show_border_check->click();
    EXPECT_EQ(preview().g_preview_picture, picture);

    const std::string bmp = (scratch_ / "symbol.bmp").string();
    dialogs_->save_paths.push_back(bmp);
    c().save_picture_button->click();
    EXPECT_EQ(read_file(bmp), picture);
    const std::vector<test_support::ReadSymbol> read =
        test_support::read_barcodes(QImage(QString::fromStdString(bmp)));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].type, "EAN-13");
    EXPECT_EQ(read[0].data, "6901234567892");

    c().pages->setCurrentIndex(1);
    // Five codes counted up from 690123456789; row 1 is 690123456790, whose check digit is 8, and
    // clicking it fills the editor and redraws the preview.
    generate(symbols::kEan13, "690123456789", "5");
    ASSERT_EQ(rows().size(), 5u);
    click_row(1);
    EXPECT_EQ(c().digits_edit->text(), "690123456790");
    EXPECT_EQ(c().check_digit_label->text(), "8");
    EXPECT_EQ(preview().g_preview_drawn, 1);
    // Unchecking row 3 leaves four checked rows, and only those should reach the saved list.
    c().batch_list->set_checked(3, false);

    const std::string text = (scratch_ / "codes").string();
    when_modal<SeparatorWindow>([](SeparatorWindow* separator) {
        separator->line_radio()->setChecked(true);
        separator->ok_button()->click();
    });
    dialogs_->save_paths.push_back(text);
    dialogs_->box_answers = {platform::kNo, platform::kNo};
    c().save_text_button->click();
    const std::vector<Row> saved = rows();
    c().clear_button->click();
    // The save path had no extension and the file is read back as codes.txt, so saving adds
    // ".txt".
    dialogs_->open_paths.push_back(text + ".txt");
    c().load_text_button->click();

    std::vector<Row> expected;
    for (const Row& row : saved)
        if (row.checked)
            expected.push_back(row);
    // Reading back gives exactly the checked rows, in their order and checked again.
    EXPECT_EQ(rows(), expected);
    EXPECT_EQ(rows().size(), 4u);
    EXPECT_EQ(take_box_texts(),
              (std::vector<std::string>{"生成完毕！", "写出文件成功！您是否要打开查看？"}));
}

} // namespace
} // namespace generation
