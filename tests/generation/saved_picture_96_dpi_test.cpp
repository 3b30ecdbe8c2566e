#include "generation/main_window.h"
#include "generation/program_globals.h"
#include "platform/scripted_dialog_host.h"
#include "splash_click.h"
#include "support/barcode_reader.h"
#include "support/choose.h"
#include "support/scratch_folder.h"
#include "symbols/magnification.h"
#include "symbols/symbol_type.h"
#include "symbols/upce_form.h"

#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace generation {
namespace {

// Saved pictures keep the screen's resolution. At 96 pixels per inch a module of factor 1.00 is
// 1.25 pixels, and a reader finds the symbol at some magnifications only: those are held here,
// so that a change of the drawing that loses one of them is seen.
class SavedPictureAt96Dpi : public ::testing::Test {
protected:
    SavedPictureAt96Dpi() { init_globals(); }
    ~SavedPictureAt96Dpi() override { release_globals(); }

    // What the reader finds in the picture saved with "保存图片".
    std::vector<test_support::ReadSymbol> read_saved_picture(const std::string& name) {
        const std::string file = (scratch_ / (name + ".bmp")).string();
        dialogs_->save_paths.push_back(file);
        c.save_picture_button->click();
        return test_support::read_barcodes(QImage(QString::fromStdString(file), "BMP"));
    }

    test_support::ScratchFolder scratch_;
    platform::ScopedScriptedDialogs dialogs_;
    MainWindow window_;
    MainControls& c = window_.controls();
};

// Data digits of several codes of the type: the examples, then codes drawn from a fixed seed
// (EAN-13 with the prefixes 690 to 699 that this system issues; UPC-E in its standard form
// only, as the editor takes no other).
std::vector<std::string> codes_of_type(int type, std::vector<std::string> examples,
                                       std::mt19937& random) {
    constexpr int kDrawn = 16;
    const int digits = symbols::kSymbolTypes[type].data_digits;
    std::uniform_int_distribution<int> digit(0, 9);
    for (int n = 0; n < kDrawn; ++n) {
        std::string code;
        while (code.empty() || (type == symbols::kUpcE && !symbols::is_standard_upce(code))) {
            code = type == symbols::kEan13 ? "69" : "";
            while (static_cast<int>(code.size()) < digits)
                code += static_cast<char>('0' + digit(random));
        }
        examples.push_back(code);
    }
    return examples;
}

// Readings of another code than the one drawn, all at magnifications outside the held ones:
// there the modules' 1.25 pixels can round to the bars of another valid code.
struct Misread {
    std::string code; // as the reader reports it
    int index;
    std::string read;
    bool operator==(const Misread&) const = default;
};
const std::array<Misread, 1> kKnownMisreads{{
    {"025987026010", 5, "6017887026010"},
}};

std::string list_of(const std::set<int>& indices) {
    std::string list;
    for (int index : indices)
        list += " " + std::to_string(index);
    return list;
}

TEST_F(SavedPictureAt96Dpi, ScanningMagnificationsAreKept) {
    ASSERT_EQ(c.drawing_canvas->dpi_x(), 96) << "needs an unscaled screen";
    click_splash_when_shown();
    window_.on_main_window_created(); // the fonts as start-up selects them
    struct Case {
        int type;
        std::vector<std::string> examples; // data digits
        const char* reader_type;
        const char* reader_prefix; // what zbar reports before the full code
        std::set<int> scanning;    // magnification indices (1 to 14) at which every code scans
    };
    const std::array<Case, 4> cases{{
        /* 0*/ {symbols::kEan13,
                {"690123456789", "123456789012"},
                "EAN-13",
                "",
                {9, 10, 11, 12, 13, 14}},
        /* 1*/ {symbols::kEan8, {"6901234"}, "EAN-8", "", {1, 9, 10, 12, 13, 14}},
        /* 2*/
        {symbols::kUpcA, {"03600029145", "12345678901"}, "UPC-A", "", {9, 10, 11, 12, 13, 14}},
        /* 3*/
        {symbols::kUpcE, {"123456", "654321"}, "UPC-E", "0", {9, 10, 12, 13, 14}},
    }};
    std::mt19937 random(20261217);
    for (std::size_t row = 0; row < cases.size(); ++row) {
        const Case& k = cases[row];
        test_support::choose(c.type_combo, k.type);
        for (const std::string& digits : codes_of_type(k.type, k.examples, random)) {
            c.digits_edit->selectAll(); // typed over
            QTest::keyClicks(c.digits_edit, QString::fromStdString(digits));
            const std::string read_as =
                k.reader_prefix + digits + c.check_digit_label->text().toStdString();
            c.preview_button->click();
            std::set<int> scanned;
            for (int index = 1; index <= symbols::kMagnificationCount; ++index) {
                SCOPED_TRACE("code " + read_as + ", index " + std::to_string(index));
                test_support::choose(c.magnification_combo, index - 1);
                const auto found = read_saved_picture(read_as + "-" + std::to_string(index));
                for (const test_support::ReadSymbol& symbol : found)
                    if (symbol.data != read_as) {
                        EXPECT_NE(std::find(kKnownMisreads.begin(), kKnownMisreads.end(),
                                            Misread{read_as, index, symbol.data}),
                                  kKnownMisreads.end())
                            << "read as " << symbol.data;
                    }
                if (found.size() == 1 && found[0].type == k.reader_type && found[0].data == read_as)
                    scanned.insert(index);
            }
            EXPECT_TRUE(
                std::includes(scanned.begin(), scanned.end(), k.scanning.begin(), k.scanning.end()))
                << "code " << read_as << " scans at" << list_of(scanned);
        }
    }
    EXPECT_TRUE(dialogs_->boxes.empty());
}

} // namespace
} // namespace generation
