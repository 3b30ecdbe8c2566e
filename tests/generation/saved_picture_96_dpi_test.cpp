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

#include <array>
#include <iomanip>
#include <iostream>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace generation {
namespace {

using test_support::Reader;
using test_support::ReadSymbol;

constexpr std::array kReaders{Reader::kZbar, Reader::kZxing};

const char* name_of(Reader reader) {
    return reader == Reader::kZbar ? "zbar" : "ZXing";
}

const char* factor_of(int index) {
    return symbols::kMagnificationTexts[index - 1];
}

// Saved pictures keep the screen's resolution. At 96 pixels per inch a module of factor 1.00 is
// 1.25 pixels; rounded to whole pixels, its bars scan at some magnifications only, and at others
// they can even make the bars of another valid code. The listed magnifications are those at
// which every code of the type scans as itself with both readers, measured on 300 codes a type
// (MeasuredOnManyCodes); the README names them for pictures meant for printing.
struct TypeCase {
    int type;
    std::vector<std::string> examples; // data digits
    const char* reader_type;
    const char* reader_prefix; // what the readers report before the full code
    std::set<int> listed;      // magnification indices, 1 to 14
};
const std::array<TypeCase, 4> kTypes{{
    /* 0*/ {
        symbols::kEan13, {"690123456789", "123456789012"}, "EAN-13", "", {9, 10, 11, 12, 13, 14}},
    /* 1*/ {symbols::kEan8, {"6901234"}, "EAN-8", "", {9, 10, 12, 13, 14}},
    /* 2*/
    {symbols::kUpcA, {"03600029145", "12345678901"}, "UPC-A", "", {9, 10, 11, 12, 13, 14}},
    /* 3*/ {symbols::kUpcE, {"123456", "654321"}, "UPC-E", "0", {9, 10, 12, 13, 14}},
}};

// Data digits of several codes of the type: the examples, then codes drawn from the generator
// (UPC-E in its standard form only, as the editor takes no other).
std::vector<std::string> codes_of_type(const TypeCase& k, int drawn, std::mt19937& random) {
    const int digits = symbols::kSymbolTypes[k.type].data_digits;
    std::uniform_int_distribution<int> digit(0, 9);
    std::vector<std::string> codes = k.examples;
    for (int n = 0; n < drawn; ++n) {
        std::string code;
        while (code.empty() || (k.type == symbols::kUpcE && !symbols::is_standard_upce(code))) {
            code.clear();
            while (static_cast<int>(code.size()) < digits)
                code += static_cast<char>('0' + digit(random));
        }
        codes.push_back(code);
    }
    return codes;
}

// What one reader made of one saved picture.
struct Reading {
    enum class Outcome { kDrawnCode, kNothing, kOtherCode } outcome;
    std::string seen; // every symbol found, as "type data"
};

// An EAN-13 code that starts with 0 and the UPC-A code of its other twelve digits are one
// symbol; the readers name it either way.
std::string code_read(const std::string& type, const std::string& data) {
    return type == "UPC-A" ? "EAN-13 0" + data : type + " " + data;
}

Reading reading_of(const std::vector<ReadSymbol>& found, const TypeCase& k,
                   const std::string& code) {
    std::string seen;
    for (const ReadSymbol& symbol : found)
        seen += (seen.empty() ? "" : ", ") + symbol.type + " " + symbol.data;
    if (found.empty())
        return {Reading::Outcome::kNothing, seen};
    if (found.size() == 1 &&
        code_read(found[0].type, found[0].data) == code_read(k.reader_type, code))
        return {Reading::Outcome::kDrawnCode, seen};
    return {Reading::Outcome::kOtherCode, seen};
}

// The pictures of one code at every magnification, each read by both readers.
struct CodeScans {
    std::string code; // as the readers report it
    // [magnification index][reader]
    std::array<std::array<Reading, kReaders.size()>, symbols::kMagnificationCount + 1> readings;
};

class SavedPictureAt96Dpi : public ::testing::Test {
protected:
    SavedPictureAt96Dpi() { init_globals(); }
    ~SavedPictureAt96Dpi() override { release_globals(); }

    void start_as_the_program() {
        ASSERT_EQ(c.drawing_canvas->dpi_x(), 96) << "needs an unscaled screen";
        click_splash_when_shown();
        window_.on_main_window_created(); // the fonts as start-up selects them
    }

    // Types the code as the user does, draws it and saves it with "保存图片" at every
    // magnification.
    CodeScans scan_code(const TypeCase& k, const std::string& digits) {
        test_support::choose(c.type_combo, k.type);
        c.digits_edit->selectAll(); // typed over
        QTest::keyClicks(c.digits_edit, QString::fromStdString(digits));
        CodeScans scans{k.reader_prefix + digits + c.check_digit_label->text().toStdString(), {}};
        c.preview_button->click();
        for (int index = 1; index <= symbols::kMagnificationCount; ++index) {
            test_support::choose(c.magnification_combo, index - 1);
            const QImage picture = saved_picture();
            for (std::size_t r = 0; r < kReaders.size(); ++r)
                scans.readings[index][r] =
                    reading_of(test_support::read_barcodes(picture, kReaders[r]), k, scans.code);
        }
        return scans;
    }

    // Every listed magnification scans as the drawn code with both readers; a reading of another
    // code elsewhere is returned, as the README warns of it there.
    std::vector<std::string> expect_listed_magnifications_scan(const TypeCase& k,
                                                               const CodeScans& scans) {
        std::vector<std::string> elsewhere;
        for (int index = 1; index <= symbols::kMagnificationCount; ++index)
            for (std::size_t r = 0; r < kReaders.size(); ++r) {
                const Reading& reading = scans.readings[index][r];
                const std::string what = k.reader_type + std::string(" ") + scans.code + " at " +
                                         factor_of(index) + ", " + name_of(kReaders[r]) +
                                         " read \"" + reading.seen + "\"";
                if (k.listed.count(index) != 0)
                    EXPECT_EQ(reading.outcome, Reading::Outcome::kDrawnCode) << what;
                else if (reading.outcome == Reading::Outcome::kOtherCode)
                    elsewhere.push_back(what);
            }
        return elsewhere;
    }

    QImage saved_picture() {
        const std::string file = (scratch_ / "picture.bmp").string();
        dialogs_->save_paths.push_back(file);
        c.save_picture_button->click();
        return QImage(QString::fromStdString(file), "BMP");
    }

    test_support::ScratchFolder scratch_;
    platform::ScopedScriptedDialogs dialogs_;
    MainWindow window_;
    MainControls& c = window_.controls();
};

TEST_F(SavedPictureAt96Dpi, ListedMagnificationsScanAsTheDrawnCodeWithBothReaders) {
    start_as_the_program();
    constexpr int kDrawn = 16;
    std::mt19937 random(20261217);
    std::vector<std::string> elsewhere;
    for (std::size_t row = 0; row < kTypes.size(); ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        for (const std::string& digits : codes_of_type(kTypes[row], kDrawn, random)) {
            const auto found =
                expect_listed_magnifications_scan(kTypes[row], scan_code(kTypes[row], digits));
            elsewhere.insert(elsewhere.end(), found.begin(), found.end());
        }
    }
    for (const std::string& line : elsewhere)
        std::cout << "another code, outside the listed magnifications: " << line << "\n";
    EXPECT_TRUE(dialogs_->boxes.empty());
}

// The measurement behind the listed magnifications; not run by default (about a minute):
//   build/test-bin/saved_picture_96_dpi_tests --gtest_filter='*MeasuredOnManyCodes'
//       --gtest_also_run_disabled_tests
// It prints, for each type and magnification, how many codes both readers read as drawn, how
// many each read as nothing or as another code, and then the other codes read.
TEST_F(SavedPictureAt96Dpi, DISABLED_MeasuredOnManyCodes) {
    start_as_the_program();
    constexpr int kCodesPerType = 300;
    std::mt19937 random(20270111);
    for (const TypeCase& k : kTypes) {
        struct Counts {
            int both = 0;
            std::array<int, kReaders.size()> nothing{}, other{};
        };
        std::array<Counts, symbols::kMagnificationCount + 1> counts{};
        std::vector<std::string> elsewhere;
        const auto codes =
            codes_of_type(k, kCodesPerType - static_cast<int>(k.examples.size()), random);
        for (const std::string& digits : codes) {
            const CodeScans scans = scan_code(k, digits);
            for (int index = 1; index <= symbols::kMagnificationCount; ++index) {
                bool both = true;
                for (std::size_t r = 0; r < kReaders.size(); ++r) {
                    const auto outcome = scans.readings[index][r].outcome;
                    both = both && outcome == Reading::Outcome::kDrawnCode;
                    counts[index].nothing[r] += outcome == Reading::Outcome::kNothing;
                    counts[index].other[r] += outcome == Reading::Outcome::kOtherCode;
                }
                counts[index].both += both;
            }
            const auto found = expect_listed_magnifications_scan(k, scans);
            elsewhere.insert(elsewhere.end(), found.begin(), found.end());
        }
        std::cout << k.reader_type << ", " << codes.size()
                  << " codes: factor, read as drawn by both, nothing (zbar ZXing), another code "
                     "(zbar ZXing)\n";
        for (int index = 1; index <= symbols::kMagnificationCount; ++index)
            std::cout << "  " << factor_of(index) << std::setw(6) << counts[index].both
                      << std::setw(6) << counts[index].nothing[0] << std::setw(5)
                      << counts[index].nothing[1] << std::setw(6) << counts[index].other[0]
                      << std::setw(5) << counts[index].other[1] << "\n";
        for (const std::string& line : elsewhere)
            std::cout << "  another code: " << line << "\n";
    }
}

} // namespace
} // namespace generation
