/*
 * Sets up and tears down the state that each label print test runs in. That state is a scratch
 * program folder, a fixed date, a recording desktop host, and print records reset to one label
 * format holding a single barcode element at the rectangle named in the header. Tests open the
 * window with open or open_shown and reach its controls through c(). The remaining helpers type as
 * a user does, build check-digit-valid codes, and read back the page tree and the status bar.
 */
#include "label_print_fixture.h"

#include "platform/program_folder.h"
#include "symbols/check_digit.h"

#include <QTest>

namespace printing {

LabelPrintTest::LabelPrintTest() {
    platform::set_program_folder(scratch_.path());
    platform::set_fixed_today(platform::CalendarDate{.year = 2026, .month = 12, .day = 6});
    auto desktop = std::make_unique<platform::RecordingDesktopHost>();
    desktop_ = desktop.get();
    previous_desktop_ = platform::set_desktop_host(std::move(desktop));
    reset_print_records();
    PrintRecords& r = print_records();
    r.g_label_format = {.width_mm = 50, .height_mm = 30};
    LabelElement barcode;
    barcode.body.kind = kBarcodeElement;
    // Two points, top-left and bottom-right, in hundredths of a millimetre. read_slots checks
    // scanned symbols against this same rectangle.
    barcode.body.points = {ElementPoint{kBarcodeLeft, kBarcodeTop},
                           ElementPoint{kBarcodeRight, kBarcodeBottom}};
    BarcodeAttributes& b = barcode.body.barcode;
    b.code = kOwnCode;
    b.background = common::kNoColour;
    b.show_text = 1;
    b.options.magnification = 4;
    r.g_label_elements = {barcode};
}

// The window goes first, while the records and hosts set in the constructor are still in place;
// the remaining steps undo the constructor in reverse order.
LabelPrintTest::~LabelPrintTest() {
    window_.reset();
    reset_print_records();
    platform::set_desktop_host(std::move(previous_desktop_));
    platform::set_fixed_today(std::nullopt);
    platform::set_program_folder({});
}

LabelPrintWindow& LabelPrintTest::open() {
    window_ = std::make_unique<LabelPrintWindow>();
    return *window_;
}

LabelPrintWindow& LabelPrintTest::open_shown() {
    open();
    // Clears any maximized or minimized state so that the fixed geometry takes effect.
    window_->setWindowState(Qt::WindowNoState);
    window_->setGeometry(120, 90, 1000, 700);
    window_->show();
    window_->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    return *window_;
}

void LabelPrintTest::type_into(QWidget* box, const QString& keys) {
    // A click into a window makes it the active one again after a dialog.
    box->window()->activateWindow();
    // Waiting for activation keeps the click and the keys from reaching a window that is not yet
    // active.
    EXPECT_TRUE(QTest::qWaitForWindowActive(box->window()));
    QTest::mouseClick(box, Qt::LeftButton);
    // With a null widget the key events go to the widget holding focus, which is the box just
    // clicked. Ctrl+A then makes the typed keys replace its text.
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(nullptr, keys);
}

std::vector<std::string> LabelPrintTest::numbered_codes(int count) {
    std::vector<std::string> codes;
    // Example: n = 7 gives "690000" plus five zeros plus "7", twelve digits, and the computed
    // check digit becomes the thirteenth. Numbers up to 999999 fit the six places.
    for (int n = 1; n <= count; ++n) {
        const std::string digits =
            "690000" + std::string(6 - std::to_string(n).size(), '0') + std::to_string(n);
        codes.push_back(digits + std::to_string(symbols::compute_check_digit_for_type(0, digits)));
    }
    return codes;
}

std::vector<LabelPrintTest::TreePage> LabelPrintTest::tree() {
    std::vector<TreePage> pages;
    const QAbstractItemModel* t = c().page_tree->model();
    // Top-level rows are pages and their children are the codes on them, each read as the display
    // text of column 0.
    for (int p = 0; p < t->rowCount(); ++p) {
        const QModelIndex node = t->index(p, 0);
        TreePage page{node.data().toString().toStdString(), {}};
        for (int k = 0; k < t->rowCount(node); ++k)
            page.codes.push_back(t->index(k, 0, node).data().toString().toStdString());
        pages.push_back(page);
    }
    return pages;
}

void LabelPrintTest::select_tree_node(int row, int child) {
    const QAbstractItemModel* t = c().page_tree->model();
    const QModelIndex node = t->index(row, 0);
    // A negative child selects the page row itself; otherwise the child row under it is selected.
    c().page_tree->setCurrentIndex(child < 0 ? node : t->index(child, 0, node));
}

std::string LabelPrintTest::status(int part) const {
    return window_->controls().status_bar->part_text(part).toStdString();
}

} // namespace printing
