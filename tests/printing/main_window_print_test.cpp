#include "generation/main_window.h"
#include "generation/program_globals.h"
#include "platform/scripted_dialog_host.h"
#include "support/scratch_folder.h"

#include <QPointer>
#include <gtest/gtest.h>

namespace generation {
namespace {

class MainPrint : public ::testing::Test {
protected:
    void SetUp() override { init_globals(); }
    void TearDown() override { release_globals(); }

    // The controls as the user left them after a preview of 6901234567892.
    void set_symbol_controls() {
        MainControls& c = window_.controls();
        c.type_combo->setCurrentIndex(0);
        c.digits_edit->setText("690123456789");
        c.check_digit_label->setText("2");
        c.magnification_combo->setCurrentIndex(13);
        c.show_digits_check->setChecked(true);
        c.quiet_zone_marks_check->setChecked(false);
        c.show_border_check->setChecked(true);
        c.colour_picker->set_colour(0x112233);
        c.digit_font_combo->addItem("OCR-B 10 BT");
        c.digit_font_combo->setCurrentText("OCR-B 10 BT");
        c.text_font_combo->addItem("宋体");
        c.text_font_combo->setCurrentText("宋体");
        c.bottom_text_edit->setText("¥ 12.50");
        PreviewLayout& l = window_.preview_layout();
        l.g_frame_right = 4000;
        l.g_frame_bottom = 3000;
        l.g_symbol_right_offset = 3729;
        l.g_symbol_bottom_offset = 2593;
        l.g_added_text_font_size = 10;
    }

    test_support::ScratchFolder scratch_;
    platform::ScopedScriptedDialogs dialogs_;
    MainWindow window_;
};

TEST_F(MainPrint, WithoutADrawnPreviewNothingIsBuilt) {
    set_symbol_controls();
    window_.controls().print_button->click();
    ASSERT_EQ(dialogs_->boxes.size(), 1u);
    EXPECT_EQ(dialogs_->boxes[0].text, "没有要打印的条码！");
    EXPECT_EQ(dialogs_->boxes[0].caption, "Zorvik:");
    EXPECT_EQ(dialogs_->boxes[0].style, platform::kWarning);
    EXPECT_TRUE(globals().g_label_elements.empty());
    EXPECT_EQ(globals().g_page_setup.print_border, 0);
}

TEST_F(MainPrint, PrintButtonBuildsTheTemplateFromTheControls) {
    set_symbol_controls();
    window_.preview_layout().g_preview_drawn = 1;
    auto* stale = new QWidget;
    stale->setObjectName("LabelPrintWindow");
    QPointer<QWidget> previous_print_window(stale);

    window_.controls().print_button->click();

    EXPECT_TRUE(dialogs_->boxes.empty());
    EXPECT_TRUE(previous_print_window.isNull());
    const ProgramGlobals& g = globals();
    EXPECT_EQ(g.g_page_setup.print_border, 1);
    EXPECT_FLOAT_EQ(g.g_label_format.width_mm, 40);
    EXPECT_FLOAT_EQ(g.g_label_format.height_mm, 30);
    ASSERT_EQ(g.g_label_elements.size(), 2u);
    const printing::BarcodeAttributes& b = g.g_label_elements[0].body.barcode;
    EXPECT_EQ(b.code, "6901234567892");
    EXPECT_EQ(b.options.magnification, 14.0f);
    EXPECT_EQ(b.options.quiet_zone_marks, 0);
    EXPECT_EQ(b.show_text, 1);
    EXPECT_EQ(b.colour, 0x112233u);
    EXPECT_EQ(b.font.face, "OCR-B 10 BT");
    EXPECT_EQ(g.g_label_elements[0].body.points[1], (printing::ElementPoint{3729, 2593}));
    const printing::TextAttributes& t = g.g_label_elements[1].body.text;
    EXPECT_EQ(t.content, "¥ 12.50");
    EXPECT_EQ(t.font, (common::Font{.face = "宋体", .size = 10}));
}

} // namespace
} // namespace generation
