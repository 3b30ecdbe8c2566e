/*
 * Drives the main window's print path and checks what it builds: the controls and preview layout
 * are turned into the shared print records (label format, label elements, page setup, print
 * codes), and then the label print window opens. Each test shuts that window from a hook that runs
 * once it turns modal, either with its exit button or by starting a job into a PDF file. Scripted
 * dialogs record every message box and answer the open-file and print dialogs. Labels are checked
 * by rendering them or by reading the PDF back, and then by scanning the images with a barcode
 * reader.
 */
#include "common/painter_target.h"
#include "generation/main_window.h"
#include "generation/program_globals.h"
#include "pdf_pages.h"
#include "platform/fonts.h"
#include "platform/scripted_dialog_host.h"
#include "printing/label_page_renderer.h"
#include "printing/label_print_window.h"
#include "printing/print_records.h"
#include "support/barcode_reader.h"
#include "support/choose.h"
#include "support/modal_watch.h"
#include "support/printer_paper.h"
#include "support/scratch_folder.h"
#include "support/when_modal.h"
#include "symbols/check_digit.h"

#include <QImage>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>

namespace generation {
namespace {

// The members are built in the order scratch folder, dialogs, window, and destroyed in reverse.
// SetUp runs after they exist, and TearDown before they go, so the globals live only within the
// body of each test.
class MainPrint : public ::testing::Test {
protected:
    void SetUp() override { init_globals(); }
    void TearDown() override { release_globals(); }

    // The controls as the user left them after a preview of 6901234567892.
    void set_symbol_controls() {
        // Twelve digits plus the check digit "2" make 6901234567892. The print test expects
        // magnification item 13 to come back as 14.0 and the colour to come back unchanged.
        MainControls& c = window_.controls();
        c.type_combo->setCurrentIndex(0);
        c.digits_edit->setText("690123456789");
        c.check_digit_label->setText("2");
        c.magnification_combo->setCurrentIndex(13);
        c.show_digits_check->setChecked(true);
        c.quiet_zone_marks_check->setChecked(false);
        c.show_border_check->setChecked(true);
        c.colour_picker->set_colour(0x112233);
        // The item is added first because a combo box that is not editable only selects text that
        // is already one of its items.
        c.digit_font_combo->addItem("OCR-B 10 BT");
        c.digit_font_combo->setCurrentText("OCR-B 10 BT");
        c.text_font_combo->addItem("宋体");
        c.text_font_combo->setCurrentText("宋体");
        c.bottom_text_edit->setText("¥ 12.50");
        // The frame of 4000 x 3000 becomes a 40 x 30 mm label in the records. The two offsets
        // become the barcode's second point.
        symbols::PreviewLayout& l = window_.preview_layout();
        l.g_frame_right = 4000;
        l.g_frame_bottom = 3000;
        l.g_symbol_right_offset = 3729;
        l.g_symbol_bottom_offset = 2593;
        l.g_added_text_font_size = 10;
    }

    // Holds the list and PDF files that the tests write.
    test_support::ScratchFolder scratch_;
    // Records each message box with its text, caption and style. It also feeds the queued paths to
    // open dialogs and the queued answers to print dialogs.
    platform::ScopedScriptedDialogs dialogs_;
    MainWindow window_;
};

// g_preview_drawn is never set here, so printing is refused with one warning box. The records stay
// empty, and a print_border of 0 shows that the page setup was never filled in.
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
    // A widget carrying the print window's object name stands in for an earlier print window. The
    // QPointer turns null once the print click deletes it.
    auto* stale = new QWidget;
    stale->setObjectName("LabelPrintWindow");
    QPointer<QWidget> previous_print_window(stale);

    // Shared so that the hook, which is stored as a copy, and the test both write to and read the
    // same record.
    auto seen = std::make_shared<OpenedPrintWindow>();
    // The hook runs while the window is modal. Clicking exit there closes the window, so the print
    // click below can return.
    test_support::when_modal<printing::LabelPrintWindow>([seen](printing::LabelPrintWindow* w) {
        seen->opened = true;
        seen->border_checked = w->controls().border_check->isChecked();
        const QAbstractItemModel* tree = w->controls().page_tree->model();
        // Top-level rows are pages and their children are codes. Children are written with two
        // leading spaces, so the one vector keeps the nesting.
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
    // A single page node holding the template's own code, which is the twelve digits plus the
    // check digit.
    EXPECT_EQ(seen->tree, (std::vector<std::string>{"第 1 页", "  6901234567892"}));

    EXPECT_TRUE(dialogs_->boxes.empty());
    EXPECT_TRUE(previous_print_window.isNull());
    const printing::PrintRecords& g = printing::print_records();
    // The checked border box reaches the page setup as 1.
    EXPECT_EQ(g.g_page_setup.print_border, 1);
    EXPECT_FLOAT_EQ(g.g_label_format.width_mm, 40);
    EXPECT_FLOAT_EQ(g.g_label_format.height_mm, 30);
    // With no top text set, only the barcode, first, and the bottom text, second, become elements.
    ASSERT_EQ(g.g_label_elements.size(), 2u);
    const printing::BarcodeAttributes& b = g.g_label_elements[0].body.barcode;
    EXPECT_EQ(b.code, "6901234567892");
    EXPECT_EQ(b.options.magnification, 14.0f);
    // The unchecked quiet-zone box is stored as 0.
    EXPECT_EQ(b.options.quiet_zone_marks, 0);
    EXPECT_EQ(b.show_text, 1);
    EXPECT_EQ(b.colour, 0x112233u);
    EXPECT_EQ(b.font.face, "OCR-B 10 BT");
    // The preview's symbol offsets 3729 and 2593 become the barcode's far corner.
    EXPECT_EQ(g.g_label_elements[0].body.points[1], (printing::ElementPoint{3729, 2593}));
    const printing::TextAttributes& t = g.g_label_elements[1].body.text;
    EXPECT_EQ(t.content, "¥ 12.50");
    EXPECT_EQ(t.font, (common::Font{.face = "宋体", .size = 10}));
}

// Measured in hundredths of a millimetre, like width_mm * 100, so it is 5 mm of paper on each
// side.
constexpr float kMargin = 500; // paper around the label

// The label as the print job draws it, at 300 dpi with paper around it.
QImage print_label(const printing::PrintRecords& g) {
    // For the 40 x 30 mm label, the paper is 4000 + 2 * 500 = 5000 by 3000 + 1000 = 4000.
    QImage paper = test_support::printer_paper(g.g_label_format.width_mm * 100 + 2 * kMargin,
                                               g.g_label_format.height_mm * 100 + 2 * kMargin);
    common::ImageTarget printer(paper);
    const printing::PrintLayout layout;
    // The scale of 2540 / 96 is hundredths of a millimetre per pixel at 96 dpi, on both axes.
    // Label 1 is drawn into slot 1, with its origin at the margin.
    printing::LabelPageRenderer(printing::PageTarget::kPrinter, {2540 / 96.0, 2540 / 96.0})
        .draw_label(printer, {layout, g.g_label_format, g.g_label_elements, g.g_print_codes},
                    {.label_number = 1, .slot = 1, .origin_x = kMargin, .origin_y = kMargin});
    // The drawing is ended before the image is handed back, so the returned paper holds the
    // finished label.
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
    // Each row gives the type index, the digits without their check digit, the magnification item,
    // and what the reader must report. For UPC-E the six digits read back as eight, with a leading
    // 0 and the check digit after them.
    const std::array<Case, 5> cases{{
        /* 0*/ {0, "690123456789", 3, "EAN-13", "6901234567892"},
        /* 1*/ {1, "6901234", 0, "EAN-8", "69012341"},
        /* 2*/ {2, "03600029145", 13, "UPC-A", "036000291452"},
        /* 3*/ {3, "123456", 3, "UPC-E", "01234565"},
        /* 4*/ {0, "712345678901", 7, "EAN-13", "7123456789015"},
    }};
    // The shared controls are set once. Each row then overwrites only the type, magnification,
    // digits and check digit, and the top text adds a third element to every label.
    MainControls& c = window_.controls();
    set_symbol_controls();
    c.top_text_edit->setText("上架");
    for (std::size_t row = 0; row < cases.size(); ++row) {
        const Case& k = cases[row];
        SCOPED_TRACE("row " + std::to_string(row));
        c.type_combo->setCurrentIndex(k.type);
        c.magnification_combo->setCurrentIndex(k.magnification_item);
        c.digits_edit->setText(k.digits);
        // The check digit is worked out here for the row's type, as it is shown after a preview of
        // those digits.
        c.check_digit_label->setText(
            QString::number(symbols::compute_check_digit_for_type(k.type, k.digits)));
        c.preview_button->click();
        // Printing refuses unless this flag is 1.
        ASSERT_EQ(window_.preview_layout().g_preview_drawn, 1);
        test_support::when_modal<printing::LabelPrintWindow>(
            [](printing::LabelPrintWindow* w) { w->controls().exit_button->click(); });
        c.print_button->click();

        const printing::PrintRecords& g = printing::print_records();
        // The barcode comes first, then the two texts.
        ASSERT_EQ(g.g_label_elements.size(), 3u);
        const printing::ElementBody& barcode = g.g_label_elements[0].body;
        // The barcode's corners must lie within 0 to width_mm * 100 and 0 to height_mm * 100, at
        // every magnification tried.
        EXPECT_GE(barcode.points[0].x, 0);
        EXPECT_GE(barcode.points[0].y, 0);
        EXPECT_LE(barcode.points[1].x, g.g_label_format.width_mm * 100);
        EXPECT_LE(barcode.points[1].y, g.g_label_format.height_mm * 100);
        // Exactly one symbol must be found, so the texts and the label's edges do not read as
        // codes.
        const auto read = test_support::read_barcodes(print_label(g));
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0].type, k.reader_type);
        EXPECT_EQ(read[0].data, k.reader_data);
    }
}

// The main window shown and driven as the user does: digits typed with the keyboard, code
// lists read from files through "从文本文件读", and the print window's labels printed to a PDF
// file and read back.
class PrintedFromTheWindow : public MainPrint {
protected:
    // The installed families are added to both font combos so the faces chosen exist. The window
    // is then shown and exposed so QTest key and mouse events reach its widgets.
    void SetUp() override {
        MainPrint::SetUp();
        for (const std::string& family : platform::installed_font_families()) {
            c().digit_font_combo->addItem(QString::fromStdString(family));
            c().text_font_combo->addItem(QString::fromStdString(family));
        }
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    }
    MainControls& c() { return window_.controls(); }

    // Picks EAN-13 and types the digits as keystrokes. The preview click must leave a drawn
    // preview, or the row stops here.
    void draw_typed(const char* keys) {
        test_support::choose(c().type_combo, symbols::kEan13);
        QTest::keyClicks(c().digits_edit, keys);
        QTest::mouseClick(c().preview_button, Qt::LeftButton);
        ASSERT_EQ(window_.preview_layout().g_preview_drawn, 1);
    }
    // Every call overwrites the same file, queues its path for the next open dialog, and clicks
    // the button that reads it.
    void load_list(const std::string& bytes) {
        const std::string file = (scratch_ / "codes.txt").string();
        test_support::write_file(file, bytes);
        dialogs_->open_paths.push_back(file);
        QTest::mouseClick(c().load_text_button, Qt::LeftButton);
    }

    // What the labels of the job read as, in order of reading, after the button was clicked;
    // nothing when no print window opened.
    std::optional<std::vector<std::string>> labels_printed_by(QPushButton* button) {
        // The old PDF is removed so that a refused print cannot hand back the labels of an earlier
        // row.
        const std::filesystem::path pdf = scratch_ / "labels.pdf";
        std::filesystem::remove(pdf);
        // The scripted print dialog answers with this path, so the job is written to the PDF.
        dialogs_->print_answers = {pdf.string()};
        // Counts how often the print window opens, and starts the job each time it does.
        const test_support::ModalWatch<printing::LabelPrintWindow> print_window(
            [](printing::LabelPrintWindow* w) { w->controls().start_button->click(); });
        QTest::mouseClick(button, Qt::LeftButton);
        // No opening means the click was refused, which tells refusal apart from a job that
        // printed nothing readable.
        if (print_window.opened() == 0)
            return std::nullopt;
        std::vector<std::string> read;
        // Every page is rasterised at 300 dpi, and the data of each symbol found on it is
        // collected.
        for (const QImage& page : printing::pdf_pages(pdf, 300))
            for (const test_support::ReadSymbol& symbol : test_support::read_barcodes(page))
                read.push_back(symbol.data);
        // Sorted, so the result does not depend on page or slot order.
        std::sort(read.begin(), read.end());
        return read;
    }
    // The one refusal box, or "" when there was none or more.
    std::string refusal() {
        std::string text;
        // Only a single box with the error style counts as a refusal. The boxes are cleared in
        // every case, so the next row starts with none.
        if (dialogs_->boxes.size() == 1 && dialogs_->boxes[0].style == platform::kError)
            text = dialogs_->boxes[0].text;
        dialogs_->boxes.clear();
        return text;
    }
};

constexpr const char* kNotPrintable = "此号码不是标准商品条形码，无法打印预览！";

// A preview of 6901234567892, then the code edited: only a complete code of the type selected
// reaches the labels.
TEST_F(PrintedFromTheWindow, EditedDigitBoxPrintsOnlyAStandardCode) {
    struct Case {
        int backspaces;
        const char* keys;
        int type;                        // chosen after the preview, -1 for none
        std::vector<std::string> labels; // empty: refused, no print window
    };
    // From "690123456789", one backspace leaves 11 digits and seven leave "69012". Row 4 replaces
    // the last 9 with 0, giving 690123456780, whose check digit is 9.
    const std::array<Case, 5> cases{{
        /* 0*/ {1, "", -1, {}},                 // "69012345678"
        /* 1*/ {7, "", -1, {}},                 // "69012"
        /* 2*/ {0, "", symbols::kUpcE, {}},     // the type's handler empties the box
        /* 3*/ {1, "9", -1, {"6901234567892"}}, // the same code again
        /* 4*/ {1, "0", -1, {"6901234567809"}}, // another complete code
    }};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& k = cases[i];
        SCOPED_TRACE("row " + std::to_string(i));
        draw_typed("690123456789");
        // End puts the cursor after the last digit, so the backspaces remove digits from the
        // right.
        QTest::keyClick(c().digits_edit, Qt::Key_End);
        for (int b = 0; b < k.backspaces; ++b)
            QTest::keyClick(c().digits_edit, Qt::Key_Backspace);
        QTest::keyClicks(c().digits_edit, k.keys);
        // The type is chosen after the preview has been drawn, so only the type's own handling
        // changes the box.
        if (k.type >= 0)
            test_support::choose(c().type_combo, k.type);
        const auto labels = labels_printed_by(c().print_button);
        if (k.labels.empty()) {
            EXPECT_EQ(labels, std::nullopt);
            EXPECT_EQ(refusal(), kNotPrintable);
            continue;
        }
        ASSERT_TRUE(labels.has_value());
        ASSERT_FALSE(labels->empty());
        // Compared as sets, because a job can put the same code on several labels.
        EXPECT_EQ(std::set<std::string>(labels->begin(), labels->end()),
                  std::set<std::string>(k.labels.begin(), k.labels.end()));
        EXPECT_TRUE(dialogs_->boxes.empty());
    }
}

// A list read from a file is printed only when every checked code is a standard code of the
// list's type; otherwise the failing codes are counted and named, and nothing is printed.
TEST_F(PrintedFromTheWindow, LoadedListPrintsOnlyStandardCodes) {
    struct Case {
        const char* file;
        const char* refusal; // nullptr: printed
        std::vector<std::string> labels;
    };
    // Row 0 names only the first code, whose last digit is 3 where 2 is correct. Row 1 is split by
    // CRLF; it names both the 11-digit code and the one with a letter, and leaves the valid first
    // code unnamed. Row 2 is given out of order and read back sorted.
    const std::array<Case, 3> cases{{
        /* 0*/ {"6901234567893 6901234567908 6901234567915",
                "1 个条码不是标准商品条形码，无法打印预览！\r\n6901234567893",
                {}},
        /* 1*/
        {"6901234567892\r\n69012345679\r\n69012345678A2\r\n",
         "2 个条码不是标准商品条形码，无法打印预览！\r\n69012345679\r\n69012345678A2",
         {}},
        /* 2*/
        {"6901234567915 6901234567892 6901234567908",
         nullptr,
         {"6901234567892", "6901234567908", "6901234567915"}},
    }};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& k = cases[i];
        SCOPED_TRACE("row " + std::to_string(i));
        load_list(k.file);
        const auto labels = labels_printed_by(c().batch_print_button);
        if (k.refusal) {
            EXPECT_EQ(labels, std::nullopt);
            EXPECT_EQ(refusal(), k.refusal);
            // A refused list leaves no codes in the print records.
            EXPECT_TRUE(printing::print_records().g_print_codes.empty());
            continue;
        }
        EXPECT_EQ(labels, std::optional(k.labels));
        EXPECT_TRUE(dialogs_->boxes.empty());
    }
}

} // namespace
} // namespace generation
