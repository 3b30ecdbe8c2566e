/*
 * Checks that printed symbols actually scan. Each symbol is drawn through the printer path onto a
 * paper image, a barcode reader decodes the picture, and the test expects exactly one result with
 * the right type and data. element_rect sizes the rectangle from the magnification table to hold
 * both quiet zones, the modules and the guard height, and swaps width and height when the symbol
 * is turned.
 */
#include "common/painter_target.h"
#include "support/barcode_reader.h"
#include "support/printer_paper.h"
#include "symbols/check_digit.h"
#include "symbols/label_symbol_renderer.h"
#include "symbols/label_tables.h"
#include "symbols/symbol_type.h"

#include <QImage>
#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace symbols {
namespace {

constexpr double kMargin = 800; // white paper around the element

// Appends the computed UPC-E check digit to six data digits.
std::string upce_code(const std::string& data) {
    return data + std::to_string(compute_check_digit_for_type(symbols::kUpcE, data));
}

struct Symbol {
    int type;
    std::string code;
    std::string read_type;
    std::string read_data;
    int modules;
};

// The element rectangle of the symbol with both quiet zones and the digit row, turned at 90
// and 270 degrees.
ElementRect element_rect(const Symbol& symbol, int magnification, int angle) {
    // The table is 0-based, so index 1 is row 0.
    const symbols::LabelMagnificationRow& row = symbols::kLabelMagnification[magnification - 1];
    const double x = row.module_width;
    // Length along the bars: both quiet zones plus the modules, for example 95 × 33 plus 2 × 33
    // times the type's quiet-zone modules at index 4.
    const double along = 2 * x * symbols::kLabelQuietZoneModules[symbol.type] + symbol.modules * x;
    const double across = row.guard_height;
    const bool turned = angle == 90 || angle == 270;
    return {kMargin, kMargin, kMargin + (turned ? across : along),
            kMargin + (turned ? along : across)};
}

QImage render(const Symbol& symbol, int magnification, int angle) {
    const ElementRect rect = element_rect(symbol, magnification, angle);
    // The margin is added on all four sides, so the whole element lies on white paper.
    QImage picture = test_support::printer_paper(rect.right + kMargin, rect.bottom + kMargin);
    common::ImageTarget printer(picture);
    set_barcode_element_params_printer({.type = symbol.type,
                                        .code = symbol.code,
                                        .angle = angle,
                                        .colour = common::kBlack,
                                        .show_text = 1,
                                        .font = {.face = "OCR-B 10 BT"}});
    draw_barcode_element_printer(printer, magnification, 1, rect);
    // Drawing on the image is ended before the picture goes to the reader.
    printer.end();
    return picture;
}

TEST(LabelSymbolScan, EveryTypeAndRotationReadsAsItsCode) {
    const std::array<Symbol, 4> symbols{{
        /* 0*/ {symbols::kEan13, "6901234567892", "EAN-13", "6901234567892", 95},
        /* 1*/ {symbols::kEan8, "12345670", "EAN-8", "12345670", 67},
        /* 2*/ {symbols::kUpcA, "036000291452", "UPC-A", "036000291452", 95},
        /* 3*/ {symbols::kUpcE, upce_code("123456"), "UPC-E", "0" + upce_code("123456"), 51},
    }};
    for (const Symbol& symbol : symbols)
        for (int magnification : {1, 4, 14})
            for (int angle : {0, 90, 180, 270}) {
                const auto read = test_support::read_barcodes(render(symbol, magnification, angle));
                ASSERT_EQ(read.size(), 1u)
                    << symbol.code << " index " << magnification << " angle " << angle;
                EXPECT_EQ(read[0].type, symbol.read_type);
                EXPECT_EQ(read[0].data, symbol.read_data)
                    << symbol.code << " index " << magnification << " angle " << angle;
            }
}

// At index 6 a module did not start where the module before it ended, and a white pixel
// column split bars at 300 dpi: 04280569, and most EAN-8 codes at that index, did not read.
TEST(LabelSymbolScan, Ean8AtIndex6ReadsAt300Dpi) {
    // A fixed seed and unsigned arithmetic give the same codes each run. seed % 9000000 + 1000000
    // is always seven digits, and the check digit makes eight.
    std::vector<std::string> codes{"04280569"};
    std::uint32_t seed = 2026;
    while (codes.size() < 25) {
        seed = seed * 1664525u + 1013904223u;
        const std::string data = std::to_string(1000000 + seed % 9000000);
        codes.push_back(data + std::to_string(compute_check_digit_for_type(kEan8, data)));
    }
    for (const std::string& code : codes)
        for (int angle : {0, 90}) {
            const Symbol symbol{kEan8, code, "EAN-8", code, 67};
            const auto read = test_support::read_barcodes(render(symbol, 6, angle));
            ASSERT_EQ(read.size(), 1u) << code << " angle " << angle;
            EXPECT_EQ(read[0].data, code) << " angle " << angle;
        }
}

} // namespace
} // namespace symbols
