#include "common/painter_target.h"
#include "generation/main_window.h"
#include "generation/program_globals.h"
#include "platform/scripted_dialog_host.h"
#include "printing/label_page_renderer.h"
#include "printing/label_print_window.h"
#include "printing/print_records.h"
#include "support/barcode_reader.h"
#include "support/printer_paper.h"
#include "support/scratch_folder.h"
#include "support/when_modal.h"
#include "symbols/check_digit.h"

#include <QImage>
#include <QPointer>
#include <gtest/gtest.h>

#include <memory>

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
        symbols::PreviewLayout& l = window_.preview_layout();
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
    EXPECT_TRUE(printing::print_records().g_label_elements.empty());
    EXPECT_EQ(printing::print_records().g_page_setup.print_border, 0);
}

// What the label print window shows when it opens, before it is closed.
struct OpenedPrintWindow {
    bool opened = false;
    bool border_checked = false;
    std::vector<std::string> tree; // page nodes and, indented, their codes
};

TEST_F(MainPrint, PrintButtonBuildsTheTemplateFromTheControls) {
    set_symbol_controls();
    window_.preview_layout().g_preview_drawn = 1;
    auto* stale = new QWidget;
    stale->setObjectName("LabelPrintWindow");
    QPointer<QWidget> previous_print_window(stale);

    auto seen = std::make_shared<OpenedPrintWindow>();
    test_support::when_modal<printing::LabelPrintWindow>([seen](printing::LabelPrintWindow* w) {
        seen->opened = true;
        seen->border_checked = w->controls().border_check->isChecked();
        const QAbstractItemModel* tree = w->controls().page_tree->model();
        for (int p = 0; p < tree->rowCount(); ++p) {
            const QModelIndex page = tree->index(p, 0);
            seen->tree.push_back(page.data().toString().toStdString());
            for (int k = 0; k < tree->rowCount(page); ++k)
                seen->tree.push_back("  " +
                                     tree->index(k, 0, page).data().toString().toStdString());
        }
        w->controls().exit_button->click();
    });
    window_.controls().print_button->click();

    // The print window opened over the template's own code and its outline option.
    EXPECT_TRUE(seen->opened);
    EXPECT_TRUE(seen->border_checked);
    EXPECT_EQ(seen->tree, (std::vector<std::string>{"第 1 页", "  6901234567892"}));

    EXPECT_TRUE(dialogs_->boxes.empty());
    EXPECT_TRUE(previous_print_window.isNull());
    const printing::PrintRecords& g = printing::print_records();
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

constexpr float kMargin = 500; // paper around the label

// The label as the print job draws it, at 300 dpi with paper around it.
QImage print_label(const printing::PrintRecords& g) {
    QImage paper = test_support::printer_paper(g.g_label_format.width_mm * 100 + 2 * kMargin,
                                               g.g_label_format.height_mm * 100 + 2 * kMargin);
    common::ImageTarget printer(paper);
    const printing::PrintLayout layout;
    printing::LabelPageRenderer(printing::PageTarget::kPrinter, {2540 / 96.0, 2540 / 96.0})
        .draw_label(printer, {layout, g.g_label_format, g.g_label_elements, g.g_print_codes},
                    {.label_number = 1, .slot = 1, .origin_x = kMargin, .origin_y = kMargin});
    printer.end();
    return paper;
}

// From the digits typed to the printed label: the composed preview becomes a label that scans
// as the code, with the barcode inside the label.
TEST_F(MainPrint, LabelOfAComposedPreviewScansAsItsCode) {
    struct Case {
        int type;
        const char* digits;
        int magnification_item;
        const char* reader_type;
        const char* reader_data;
    };
    const std::array<Case, 5> cases{{
        /* 0*/ {0, "690123456789", 3, "EAN-13", "6901234567892"},
        /* 1*/ {1, "6901234", 0, "EAN-8", "69012341"},
        /* 2*/ {2, "03600029145", 13, "UPC-A", "036000291452"},
        /* 3*/ {3, "123456", 3, "UPC-E", "01234565"},
        /* 4*/ {0, "712345678901", 7, "EAN-13", "7123456789015"},
    }};
    MainControls& c = window_.controls();
    set_symbol_controls();
    c.top_text_edit->setText("上架");
    for (std::size_t row = 0; row < cases.size(); ++row) {
        const Case& k = cases[row];
        SCOPED_TRACE("row " + std::to_string(row));
        c.type_combo->setCurrentIndex(k.type);
        c.magnification_combo->setCurrentIndex(k.magnification_item);
        c.digits_edit->setText(k.digits);
        c.check_digit_label->setText(
            QString::number(symbols::compute_check_digit_for_type(k.type, k.digits)));
        c.preview_button->click();
        ASSERT_EQ(window_.preview_layout().g_preview_drawn, 1);
        test_support::when_modal<printing::LabelPrintWindow>(
            [](printing::LabelPrintWindow* w) { w->controls().exit_button->click(); });
        c.print_button->click();

        const printing::PrintRecords& g = printing::print_records();
        ASSERT_EQ(g.g_label_elements.size(), 3u);
        const printing::ElementBody& barcode = g.g_label_elements[0].body;
        EXPECT_GE(barcode.points[0].x, 0);
        EXPECT_GE(barcode.points[0].y, 0);
        EXPECT_LE(barcode.points[1].x, g.g_label_format.width_mm * 100);
        EXPECT_LE(barcode.points[1].y, g.g_label_format.height_mm * 100);
        const auto read = test_support::read_barcodes(print_label(g));
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0].type, k.reader_type);
        EXPECT_EQ(read[0].data, k.reader_data);
    }
}

} // namespace
} // namespace generation
