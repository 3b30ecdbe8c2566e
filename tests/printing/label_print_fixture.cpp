#include "label_print_fixture.h"

#include "platform/program_folder.h"
#include "symbols/check_digit.h"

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
    barcode.body.points = {ElementPoint{kBarcodeLeft, kBarcodeTop},
                           ElementPoint{kBarcodeRight, kBarcodeBottom}};
    BarcodeAttributes& b = barcode.body.barcode;
    b.code = kOwnCode;
    b.background = common::kNoColour;
    b.show_text = 1;
    b.options.magnification = 4;
    r.g_label_elements = {barcode};
}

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

std::vector<std::string> LabelPrintTest::numbered_codes(int count) {
    std::vector<std::string> codes;
    for (int n = 1; n <= count; ++n) {
        const std::string digits =
            "690000" + std::string(6 - std::to_string(n).size(), '0') + std::to_string(n);
        codes.push_back(digits + std::to_string(symbols::compute_check_digit_for_type(0, digits)));
    }
    return codes;
}

std::vector<LabelPrintTest::TreePage> LabelPrintTest::tree() {
    std::vector<TreePage> pages;
    QTreeWidget* t = c().page_tree;
    for (int p = 0; p < t->topLevelItemCount(); ++p) {
        TreePage page{t->topLevelItem(p)->text(0).toStdString(), {}};
        for (int k = 0; k < t->topLevelItem(p)->childCount(); ++k)
            page.codes.push_back(t->topLevelItem(p)->child(k)->text(0).toStdString());
        pages.push_back(page);
    }
    return pages;
}

std::string LabelPrintTest::status(int part) const {
    return window_->controls().status_bar->part_text(part).toStdString();
}

} // namespace printing
