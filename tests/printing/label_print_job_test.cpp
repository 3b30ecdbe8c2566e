/*
 * Prints label jobs to PDF files and checks each page by rendering it at 300 dpi and scanning
 * every label slot with a barcode reader. A label passes only if it carries its code and sits
 * where the layout puts it. Parameterized cases cover start position, mirroring, column order,
 * orientation and printing a single page. Other tests cover the preview renderer, cancelled, empty
 * and failing jobs, the progress window while a job runs, paper sizes, and the real print dialog's
 * page range and copies. Scripted print answers supply the file path, and RealPrintDialog stands
 * in for them where the system dialog itself is under test.
 */
#include "label_print_dialog_user.h"
#include "label_print_fixture.h"
#include "pdf_pages.h"

#include "common/painter_target.h"
#include "printing/label_page_renderer.h"
#include "support/barcode_reader.h"
#include "support/printer_paper.h"

#include <QApplication>
#include <QTimer>

#include <array>
#include <cmath>
#include <filesystem>

namespace printing {
namespace {

// The resolution used to render the PDF pages and to convert slot positions into pixels.
constexpr int kDpi = 300;

// Converts hundredths of a millimetre to pixels at kDpi: 600 (6 mm) gives 600 × 300 / 2540 = 70.9,
// rounded to 71.
int to_pixels(double hundredths) {
    return static_cast<int>(std::lround(hundredths * kDpi / 2540.0));
}

// What the reader finds in each slot of a sheet, in filling order: the code, or "" for none;
// a symbol found outside its label's barcode rectangle reads as "misplaced".
std::vector<std::string> read_slots(const QImage& sheet, const PrintLayout& layout,
                                    const LabelFormat& format) {
    // A copy of the layout that fills every slot of page 1, so labels_on_page yields every
    // position on the sheet whatever the job's count, start or skipped pages. Only the slot
    // origins are used.
    PrintLayout every_slot = layout;
    // Widened before multiplying so that columns × rows cannot overflow int.
    every_slot.g_label_count = std::int64_t{layout.g_columns} * layout.g_rows;
    every_slot.g_start_position = 1;
    every_slot.g_skipped_pages = 0;
    std::vector<std::string> read;
    for (const LabelSlot& slot : labels_on_page(every_slot, format, 1)) {
        // The crop is one label's full size at the slot's origin, so a symbol from a neighbouring
        // label is not read here.
        const QRect crop(to_pixels(slot.origin_x), to_pixels(slot.origin_y),
                         to_pixels(format.width_mm * 100), to_pixels(format.height_mm * 100));
        const auto symbols = test_support::read_barcodes(sheet.copy(crop));
        if (symbols.empty()) {
            read.emplace_back();
            continue;
        }
        // The barcode element's rectangle in sheet pixels, shifted by the slot's origin.
        const QRect barcode(QPoint(to_pixels(slot.origin_x + LabelPrintTest::kBarcodeLeft),
                                   to_pixels(slot.origin_y + LabelPrintTest::kBarcodeTop)),
                            QPoint(to_pixels(slot.origin_x + LabelPrintTest::kBarcodeRight),
                                   to_pixels(slot.origin_y + LabelPrintTest::kBarcodeBottom)));
        // The reader reports locations relative to the crop, so the location is moved back into
        // sheet coordinates before comparing.
        const QRect found = symbols[0].location.translated(crop.topLeft());
        // A read counts only if the crop holds exactly one symbol and it lies within the barcode
        // rectangle grown by 3 pixels on each side, about 0.25 mm at 300 dpi. Anything else reads
        // as misplaced.
        const bool inside = symbols.size() == 1 && barcode.adjusted(-3, -3, 3, 3).contains(found);
        read.push_back(inside ? symbols[0].data : "misplaced");
    }
    return read;
}

// The codes the labels of a job's page must show, slot by slot.
std::vector<std::string> expected_slots(const PrintLayout& layout, const LabelFormat& format,
                                        int page) {
    // One entry for each slot of the page, left empty where the job puts no label, so the result
    // lines up with read_slots.
    std::vector<std::string> by_slot(static_cast<std::size_t>(layout.g_columns) * layout.g_rows);
    // Slot numbers count from 1, hence the minus one; each code is looked up among the queued
    // codes by its label number.
    for (const LabelSlot& slot : labels_on_page(layout, format, page))
        by_slot[static_cast<std::size_t>(slot.slot) - 1] =
            code_of_label(slot.label_number, print_records().g_print_codes, "");
    return by_slot;
}

// Counts every slot holding text, including slots read as misplaced.
std::size_t labels_in(const std::vector<std::string>& by_slot) {
    return std::count_if(by_slot.begin(), by_slot.end(),
                         [](const std::string& s) { return !s.empty(); });
}

// One parameterized print job. labels_per_page gives how many labels each PDF page must hold, and
// its length is the expected page count.
struct PdfCase {
    const char* name;
    int count; // queued codes, one for each label
    const char* start = "1";
    bool mirror = false;
    bool column_order = false;
    bool landscape = false;
    int print_page = 0; // "打印当前页" on this page; 0 prints all
    std::vector<std::size_t> labels_per_page;
};

// gtest prints a parameter through this overload, so failure messages show the case name instead
// of raw bytes.
void PrintTo(const PdfCase& c, std::ostream* out) {
    *out << c.name;
}

class PrintedPdf : public LabelPrintTest, public ::testing::WithParamInterface<PdfCase> {};

TEST_P(PrintedPdf, EveryLabelScansAsItsCodeInItsPlace) {
    const PdfCase& k = GetParam();
    print_records().g_print_codes = numbered_codes(k.count);
    open();
    c().start_edit->setText(k.start);
    if (k.mirror)
        c().mirror_check->click();
    if (k.column_order)
        c().vertical_order_radio->click();
    if (k.landscape)
        c().landscape_radio->click();
    const std::filesystem::path pdf = scratch_ / "labels.pdf";
    dialogs_->print_answers.push_back(pdf.string());
    // The first PDF page is job page 1 when the whole job prints, or the chosen page when only one
    // page is printed.
    const int first_page = k.print_page == 0 ? 1 : k.print_page;
    if (k.print_page == 0) {
        c().start_button->click();
    } else {
        // Tree rows count from 0, while pages count from 1.
        select_tree_node(k.print_page - 1);
        c().popup_print_page_action->trigger();
    }

    const PdfInfo info = pdf_info(pdf);
    // The page count is read from the file itself before rendering, so a wrong count fails here.
    ASSERT_EQ(info.pages, static_cast<int>(k.labels_per_page.size()));
    // Bars drawn as raster pictures would leave images in the file; vector output leaves none.
    EXPECT_EQ(pdf_image_count(pdf), 0) << "the bars are vectors";
    const std::vector<QImage> pages = pdf_pages(pdf, kDpi);
    ASSERT_EQ(pages.size(), k.labels_per_page.size());
    const LabelFormat& format = print_records().g_label_format;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE("pdf page " + std::to_string(p + 1));
        const std::vector<std::string> expected =
            expected_slots(window_->layout(), format, first_page + static_cast<int>(p));
        EXPECT_EQ(labels_in(expected), k.labels_per_page[p]);
        EXPECT_EQ(read_slots(pages[p], window_->layout(), format), expected);
    }
}

// In every case that prints all pages, the per-page counts add up to count: 27 + 27 + 27 + 19 =
// 100, 25 + 27 + 27 + 21 = 100, 27 + 3 = 30, and 30 + 10 = 40.
const PdfCase kPdfCases[] = {
    {.name = "HundredLabels", .count = 100, .labels_per_page = {27, 27, 27, 19}},
    {.name = "Start30", .count = 100, .start = "30", .labels_per_page = {25, 27, 27, 21}},
    {.name = "Mirror", .count = 30, .mirror = true, .labels_per_page = {27, 3}},
    {.name = "ColumnOrder", .count = 30, .column_order = true, .labels_per_page = {27, 3}},
    {.name = "Landscape", .count = 40, .landscape = true, .labels_per_page = {30, 10}},
    {.name = "ThreeQueuedCodes", .count = 3, .labels_per_page = {3}},
    {.name = "CurrentPage2", .count = 100, .print_page = 2, .labels_per_page = {27}},
};
// The case name becomes the test's suffix, so names must be unique and made of valid test-name
// characters.
INSTANTIATE_TEST_SUITE_P(Jobs, PrintedPdf, ::testing::ValuesIn(kPdfCases),
                         [](const auto& info) { return std::string(info.param.name); });

using LabelPrintJob = LabelPrintTest;

// A page drawn through the preview's entry on a 300 dpi picture reads like the printed page.
TEST_F(LabelPrintJob, PreviewAndPrinterAgree) {
    print_records().g_print_codes = numbered_codes(100);
    open();
    c().mirror_check->click();
    const std::filesystem::path pdf = scratch_ / "labels.pdf";
    dialogs_->print_answers.push_back(pdf.string());
    c().start_button->click();
    const std::vector<QImage> pages = pdf_pages(pdf, kDpi);
    ASSERT_EQ(pages.size(), 4u);

    // An A4 picture, 21000 × 29700 hundredths of a millimetre, at the same dpi as the PDF pages so
    // that slot pixel positions match.
    QImage preview = test_support::printer_paper(21000, 29700, kDpi);
    common::ImageTarget target(preview);
    const PrintRecords& r = print_records();
    // Draws job page 2 with the window's layout, records and preview pixel; below it is matched
    // against the second PDF page.
    LabelPageRenderer(PageTarget::kPreview, window_->preview_pixel())
        .draw_page(target,
                   {window_->layout(), r.g_label_format, r.g_label_elements, r.g_print_codes}, 2);
    // Ends painting so the picture holds the whole page before it is read.
    target.end();
    const std::vector<std::string> printed =
        read_slots(pages[1], window_->layout(), r.g_label_format);
    // Ensures the comparison below is not between two empty pages.
    EXPECT_EQ(labels_in(printed), 27u);
    EXPECT_EQ(read_slots(preview, window_->layout(), r.g_label_format), printed);
}

TEST_F(LabelPrintJob, CancelledDialogLeavesNoFileAndNoProgressWindow) {
    open();
    c().count_edit->setText("30");
    // No print answer was queued, so the scripted dialog reports a cancel.
    EXPECT_EQ(window_->print_labels({}, false), PrintOutcome{PrintOutcome::kCancelled});
    // The dialog was still asked for once, preset to the window's paper and orientation.
    ASSERT_EQ(dialogs_->print_presets.size(), 1u);
    EXPECT_EQ(dialogs_->print_presets[0].pageSize().id(), QPageSize::A4);
    EXPECT_EQ(dialogs_->print_presets[0].orientation(), QPageLayout::Portrait);
    EXPECT_EQ(window_->progress_window(), nullptr);
    EXPECT_TRUE(std::filesystem::is_empty(scratch_.path()) ||
                !std::filesystem::exists(scratch_ / "labels.pdf"));
    EXPECT_TRUE(dialogs_->boxes.empty());
}

TEST_F(LabelPrintJob, CountZeroShowsNoDialog) {
    open();
    c().count_edit->setText("0");
    // An answer is queued so that only the count of zero can keep the dialog from being asked for.
    dialogs_->print_answers.push_back((scratch_ / "labels.pdf").string());
    c().start_button->click();
    EXPECT_TRUE(dialogs_->print_presets.empty());
    EXPECT_FALSE(std::filesystem::exists(scratch_ / "labels.pdf"));
}

TEST_F(LabelPrintJob, UnwritablePathShowsTheErrorBox) {
    open();
    // The folder does not exist, so the file cannot be created.
    const std::string path = (scratch_ / "missing-folder" / "labels.pdf").string();
    dialogs_->print_answers.push_back(path);
    EXPECT_EQ(window_->print_labels({}, false), PrintOutcome{PrintOutcome::kFailed});
    // Exactly one box appears, an error naming the path that failed.
    ASSERT_EQ(dialogs_->boxes.size(), 1u);
    EXPECT_EQ(dialogs_->boxes[0].text, "打印失败：" + path);
    EXPECT_EQ(dialogs_->boxes[0].caption, "Zorvik:");
    EXPECT_EQ(dialogs_->boxes[0].style, platform::kError);
    EXPECT_EQ(window_->progress_window(), nullptr);
}

// Watches the progress window in the event pass after each page.
struct ProgressWatch {
    // A zero-interval timer fires on each pass of the event loop, so act runs whenever the job
    // lets events through while the progress window is up.
    explicit ProgressWatch(LabelPrintWindow& window, std::function<void(PrintProgressWindow&)> act)
        : window_(window), act_(std::move(act)) {
        timer_.setInterval(0);
        // The lambda captures this, so the watch must stay in place while the timer runs;
        // destroying the watch destroys the timer and stops it.
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            PrintProgressWindow* progress = window_.progress_window();
            if (progress == nullptr)
                return;
            const std::string page = progress->page_label()->text().toStdString();
            // Consecutive ticks on the same page record it once, so pages lists each page as it
            // was shown, for example {"1", "2"}.
            if (pages.empty() || pages.back() != page)
                pages.push_back(page);
            copies.push_back(progress->copies_label()->text().toStdString());
            // Stays true only if the progress window is the active modal widget on every tick.
            modal = modal && QApplication::activeModalWidget() == progress;
            act_(*progress);
        });
        timer_.start();
    }
    std::vector<std::string> pages;
    std::vector<std::string> copies;
    bool modal = true;

private:
    LabelPrintWindow& window_;
    std::function<void(PrintProgressWindow&)> act_;
    QTimer timer_;
};

TEST_F(LabelPrintJob, StopDuringPage2EndsWithTwoValidPagesAndTheNextJobRunsThrough) {
    print_records().g_print_codes = numbered_codes(100);
    open();
    const std::filesystem::path stopped_pdf = scratch_ / "stopped.pdf";
    dialogs_->print_answers.push_back(stopped_pdf.string());
    PrintOutcome stopped;
    {
        // Clicks stop the first time page 2 shows. The enclosing block ends this watch before the
        // second job gets its own.
        ProgressWatch watch(*window_, [](PrintProgressWindow& progress) {
            if (progress.page_label()->text() == "2")
                progress.stop_button()->click();
        });
        stopped = window_->print_labels({}, false);
        EXPECT_EQ(watch.pages, (std::vector<std::string>{"1", "2"}));
    }
    // The job reports itself stopped with 2 pages written.
    EXPECT_EQ(stopped, (PrintOutcome{PrintOutcome::kStopped, 2}));
    EXPECT_EQ(window_->progress_window(), nullptr);
    // The stop flag is back to 0 after the job; the second job below runs through all four pages
    // with it.
    EXPECT_EQ(window_->layout().g_stop_printing, 0);
    EXPECT_EQ(pdf_info(stopped_pdf).pages, 2);
    const std::vector<QImage> pages = pdf_pages(stopped_pdf, kDpi);
    ASSERT_EQ(pages.size(), 2u);
    const LabelFormat& format = print_records().g_label_format;
    std::size_t scanned = 0;
    for (int p = 1; p <= 2; ++p) {
        const std::vector<std::string> read = read_slots(pages[p - 1], window_->layout(), format);
        EXPECT_EQ(read, expected_slots(window_->layout(), format, p));
        scanned += labels_in(read);
    }
    // Both pages are full: 27 + 27 = 54 labels.
    EXPECT_EQ(scanned, 54u);

    const std::filesystem::path next_pdf = scratch_ / "next.pdf";
    dialogs_->print_answers.push_back(next_pdf.string());
    ProgressWatch watch(*window_, [](PrintProgressWindow&) {});
    EXPECT_EQ(window_->print_labels({}, false), PrintOutcome{PrintOutcome::kFinished});
    EXPECT_EQ(watch.pages, (std::vector<std::string>{"1", "2", "3", "4"}));
    // Copy numbering starts again at 1 for the new job.
    EXPECT_EQ(watch.copies.front(), "1");
    EXPECT_TRUE(watch.modal);
    EXPECT_EQ(pdf_info(next_pdf).pages, 4);
}

TEST_F(LabelPrintJob, ProgressWindowOpensOverThePrintWindow) {
    open_shown();
    dialogs_->print_answers.push_back((scratch_ / "labels.pdf").string());
    QRect progress;
    // The geometry from the last tick is kept, taken while the window was shown.
    ProgressWatch watch(*window_, [&](PrintProgressWindow& shown) { progress = shown.geometry(); });
    c().start_button->click();
    const QRect print_window = window_->geometry();
    EXPECT_TRUE(print_window.contains(progress));
    // The progress window must be centred on the print window within 8 pixels, counting the x and
    // y distances together.
    EXPECT_LE((progress.center() - print_window.center()).manhattanLength(), 8);
}

// Between pages the progress window is modal, a second job is refused and the running job
// keeps the layout it started with.
TEST_F(LabelPrintJob, NoSettingChangesWhileAJobRuns) {
    open();
    c().count_edit->setText("100");
    const std::filesystem::path pdf = scratch_ / "labels.pdf";
    dialogs_->print_answers.push_back(pdf.string());
    std::vector<PrintOutcome> second_jobs;
    bool closed_by_user = false;
    ProgressWatch watch(*window_, [&](PrintProgressWindow& progress) {
        // Each tick tries to start a second job, and every one of them must be cancelled.
        second_jobs.push_back(window_->print_labels({}, false));
        // Changing the count mid-job must not change the running job, which still gives 4 pages.
        c().count_edit->setText("1");
        // close() returns whether the window closed, and any true result fails the test.
        closed_by_user = closed_by_user || progress.close();
    });
    EXPECT_EQ(window_->print_labels({}, false), PrintOutcome{PrintOutcome::kFinished});
    EXPECT_TRUE(watch.modal);
    EXPECT_FALSE(second_jobs.empty());
    for (const PrintOutcome& second : second_jobs)
        EXPECT_EQ(second, PrintOutcome{PrintOutcome::kCancelled});
    // Only the first job reached the print dialog.
    EXPECT_EQ(dialogs_->print_presets.size(), 1u);
    EXPECT_FALSE(closed_by_user) << "only the stop button ends the progress window";
    EXPECT_EQ(pdf_info(pdf).pages, 4);
}

TEST_F(LabelPrintJob, PaperAndOrientationOfThePrintedPages) {
    struct Case {
        int item;
        double width_mm, height_mm;
    };
    // Paper list items by index, each with its portrait size in millimetres. Item 9 takes the size
    // typed into the width and height boxes.
    const std::array<Case, 10> cases{{
        /* 0*/ {0, 215.9, 279.4},
        /* 1*/ {1, 279.4, 431.8},
        /* 2*/ {2, 215.9, 355.6},
        /* 3*/ {3, 297, 420},
        /* 4*/ {4, 210, 297},
        /* 5*/ {5, 148, 210},
        /* 6*/ {6, 257, 364},
        /* 7*/ {7, 182, 257},
        /* 8*/ {8, 100, 148},
        /* 9*/ {9, 120, 80},
    }};
    open();
    int job = 0;
    for (const Case& k : cases) {
        for (const bool landscape : {false, true}) {
            SCOPED_TRACE("item " + std::to_string(k.item) + (landscape ? " landscape" : ""));
            choose(c().paper_combo, k.item);
            if (k.item == 9) {
                c().paper_width_edit->setText("120");
                c().paper_height_edit->setText("80");
            }
            (landscape ? c().landscape_radio : c().portrait_radio)->click();
            // job names the files and equals the number of dialogs shown so far, one for each
            // click.
            const std::filesystem::path pdf = scratch_ / ("paper" + std::to_string(job++) + ".pdf");
            dialogs_->print_answers.push_back(pdf.string());
            c().start_button->click();
            ASSERT_EQ(dialogs_->print_presets.size(), static_cast<std::size_t>(job));
            EXPECT_EQ(dialogs_->print_presets.back().orientation(),
                      landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
            const PdfInfo info = pdf_info(pdf);
            EXPECT_EQ(info.pages, 1);
            // Landscape swaps the sides: item 4 in landscape expects 297 mm across, 297 × 72 /
            // 25.4 = 841.9 points, and 210 mm down, 595.3 points.
            const double across = landscape ? k.height_mm : k.width_mm;
            const double down = landscape ? k.width_mm : k.height_mm;
            EXPECT_NEAR(info.page_points.width(), across * 72 / 25.4, 1.0);
            EXPECT_NEAR(info.page_points.height(), down * 72 / 25.4, 1.0);
        }
    }
}

// Printed through the system print dialog, the page is the paper that the window lays out,
// whatever paper the dialog itself offers for the printer.
TEST_F(LabelPrintJob, ThePrintDialogPrintsTheWindowsPaper) {
    struct Case {
        int item;
        const char* width; // typed for "自定义"
        const char* height;
        bool landscape;
        double across_mm, down_mm;
    };
    const std::array<Case, 4> cases{{
        /* 0*/ {9, "150", "100", false, 150, 100},
        /* 1*/ {9, "150", "100", true, 100, 150},
        /* 2*/ {5, nullptr, nullptr, false, 148, 210},
        /* 3*/ {5, nullptr, nullptr, true, 210, 148},
    }};
    // Installed before the window opens so that the window's print requests reach the real dialog,
    // while scripted boxes still answer everything else.
    RealPrintDialog dialog;
    open_shown();
    for (std::size_t row = 0; row < cases.size(); ++row) {
        const Case& k = cases[row];
        SCOPED_TRACE("row " + std::to_string(row));
        choose(c().paper_combo, k.item);
        if (k.width != nullptr) {
            // Typed with key events into the focused box, as the user does, rather than set
            // directly.
            type_into(c().paper_width_edit, k.width);
            type_into(c().paper_height_edit, k.height);
        }
        (k.landscape ? c().landscape_radio : c().portrait_radio)->click();
        const std::filesystem::path pdf = scratch_ / ("paper" + std::to_string(row) + ".pdf");
        // Armed before the click because the dialog opens inside it, and the click returns only
        // after the job.
        dialog.answer_next({.pdf = pdf});
        c().start_button->click();
        const PdfInfo info = pdf_info(pdf);
        EXPECT_EQ(info.pages, 1);
        EXPECT_NEAR(info.page_points.width(), k.across_mm * 72 / 25.4, 1.0);
        EXPECT_NEAR(info.page_points.height(), k.down_mm * 72 / 25.4, 1.0);
    }
    // No message box appeared in any row.
    EXPECT_TRUE(dialog.boxes().boxes.empty());
}

// The pages and copies chosen in the print dialog: a file gets each copy drawn, collated or
// page by page.
TEST_F(LabelPrintJob, ThePrintDialogsPagesAndCopies) {
    struct Case {
        PrintDialogChoice choice;
        std::vector<int> pages; // the job's page on each page of the file
        const char* last_copy;  // the copy number the progress window shows last
    };
    // With 2 copies, a collated file repeats the whole range (2, 3, 2, 3) and an uncollated one
    // repeats each page (2, 2, 3, 3).
    const std::array<Case, 4> cases{{
        /* 0*/ {{.pdf = {}, .from = 2, .to = 2}, {2}, "1"},
        /* 1*/ {{.pdf = {}, .from = 2, .to = 2, .copies = 2}, {2, 2}, "2"},
        /* 2*/ {{.pdf = {}, .from = 2, .to = 3, .copies = 2}, {2, 3, 2, 3}, "2"},
        /* 3*/ {{.pdf = {}, .from = 2, .to = 3, .copies = 2, .collate = false}, {2, 2, 3, 3}, "2"},
    }};
    print_records().g_print_codes = numbered_codes(100);
    RealPrintDialog dialog;
    open_shown();
    const LabelFormat& format = print_records().g_label_format;
    for (std::size_t row = 0; row < cases.size(); ++row) {
        const Case& k = cases[row];
        SCOPED_TRACE("row " + std::to_string(row));
        PrintDialogChoice choice = k.choice;
        // Each row writes its own file, so an earlier row's output cannot hide a missing page.
        choice.pdf = scratch_ / ("range" + std::to_string(row) + ".pdf");
        dialog.answer_next(choice);
        // Kept to read the copies label: the last copy number shown must match the row's copies.
        ProgressWatch watch(*window_, [](PrintProgressWindow&) {});
        c().start_button->click();
        const std::vector<QImage> pages = pdf_pages(choice.pdf, kDpi);
        ASSERT_EQ(pages.size(), k.pages.size());
        for (std::size_t p = 0; p < pages.size(); ++p) {
            SCOPED_TRACE("pdf page " + std::to_string(p + 1));
            EXPECT_EQ(read_slots(pages[p], window_->layout(), format),
                      expected_slots(window_->layout(), format, k.pages[p]));
        }
        ASSERT_FALSE(watch.copies.empty());
        EXPECT_EQ(watch.copies.back(), k.last_copy);
    }
    EXPECT_TRUE(dialog.boxes().boxes.empty());
}

} // namespace
} // namespace printing
