#include "generation/main_window.h"
#include "generation/program_globals.h"
#include "platform/scripted_dialog_host.h"
#include "splash_click.h"
#include "support/barcode_reader.h"
#include "support/choose.h"
#include "support/scratch_folder.h"
#include "symbols/magnification.h"
#include "symbols/symbol_type.h"

#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>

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

TEST_F(SavedPictureAt96Dpi, ScanningMagnificationsAreKept) {
    ASSERT_EQ(c.drawing_canvas->dpi_x(), 96) << "needs an unscaled screen";
    click_splash_when_shown();
    window_.on_main_window_created(); // the fonts as start-up selects them
    struct Case {
        int type;
        const char* digits;
        const char* reader_type;
        const char* reader_data; // as zbar reports it
    };
    const std::array<Case, 4> cases{{
        /* 0*/ {symbols::kEan13, "690123456789", "EAN-13", "6901234567892"},
        /* 1*/ {symbols::kEan8, "6901234", "EAN-8", "69012341"},
        /* 2*/ {symbols::kUpcA, "03600029145", "UPC-A", "036000291452"},
        /* 3*/ {symbols::kUpcE, "123456", "UPC-E", "01234565"},
    }};
    // Magnification indices (1 to 14) at which each row scans.
    const std::array<std::set<int>, 4> scanning{{
        /* 0*/ {1, 6, 8, 9, 10, 11, 12, 13, 14},
        /* 1*/ {1, 6, 8, 9, 10, 11, 12, 13, 14},
        /* 2*/ {5, 7, 8, 9, 10, 11, 12, 13, 14},
        /* 3*/ {1, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
    }};
    for (std::size_t row = 0; row < cases.size(); ++row) {
        const Case& k = cases[row];
        test_support::choose(c.type_combo, k.type);
        QTest::keyClicks(c.digits_edit, k.digits);
        c.preview_button->click();
        std::set<int> scanned;
        for (int index = 1; index <= symbols::kMagnificationCount; ++index) {
            SCOPED_TRACE("row " + std::to_string(row) + ", index " + std::to_string(index));
            test_support::choose(c.magnification_combo, index - 1);
            const auto found =
                read_saved_picture(std::to_string(row) + "-" + std::to_string(index));
            for (const test_support::ReadSymbol& symbol : found) // no wrong code, ever
                EXPECT_EQ(symbol.data, k.reader_data);
            if (found.size() == 1 && found[0].type == k.reader_type &&
                found[0].data == k.reader_data)
                scanned.insert(index);
        }
        std::string list;
        for (int index : scanned)
            list += " " + std::to_string(index);
        EXPECT_TRUE(std::includes(scanned.begin(), scanned.end(), scanning[row].begin(),
                                  scanning[row].end()))
            << "row " << row << " scans at" << list;
    }
    EXPECT_TRUE(dialogs_->boxes.empty());
}

} // namespace
} // namespace generation
