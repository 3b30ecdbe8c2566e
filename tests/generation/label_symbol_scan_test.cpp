/*
 * Renders each of four retail symbol types through the label printer path onto a 300 dpi picture,
 * at magnification indexes 1, 4 and 14 and at four rotations. Each picture must read back with
 * zbar as exactly its one code. element_rect sizes the element from the magnification table and
 * the quiet-zone modules. render draws into a white picture with a margin around that rectangle.
 * read_symbols passes the grey pixels to a scanner with only EAN-13, EAN-8, UPC-A and UPC-E
 * enabled.
 */
#include "common/label_tables.h"
#include "common/painter_target.h"
#include "common/symbol_type.h"
#include "generation/check_digit.h"
#include "generation/label_symbol_renderer.h"

#include <QImage>
#include <gtest/gtest.h>
#include <zbar.h>

#include <array>
#include <vector>

namespace generation {
namespace {

using namespace zbar;

constexpr int kDotsPerInch = 300;
// Rectangles are in hundredths of a millimetre, as render's 300/2540 factor shows, so 800 gives
// about 94 dots of white on each side.
constexpr double kMargin = 800; // white paper around the element

// Appends the UPC-E check digit computed for the six data digits.
std::string upce_code(const std::string& data) {
    return data + std::to_string(compute_check_digit_for_type(common::kUpcE, data));
}

// What zbar reads from a grey picture, as "TYPE:data" texts.
std::vector<std::string> read_symbols(const QImage& picture) {
    // Grayscale8 scan lines can be padded, so each row is copied with just width bytes to build
    // the tightly packed 8-bit Y800 buffer zbar is given.
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    std::vector<unsigned char> pixels;
    for (int y = 0; y < grey.height(); ++y)
        pixels.insert(pixels.end(), grey.constScanLine(y), grey.constScanLine(y) + grey.width());
    zbar_image_scanner_t* scanner = zbar_image_scanner_create();
    // Disabling every symbology first and then enabling the four keeps zbar from reporting any
    // other type.
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    for (zbar_symbol_type_t type : {ZBAR_EAN13, ZBAR_EAN8, ZBAR_UPCA, ZBAR_UPCE})
        zbar_image_scanner_set_config(scanner, type, ZBAR_CFG_ENABLE, 1);
    zbar_image_t* image = zbar_image_create();
    zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image, grey.width(), grey.height());
    // A null cleanup handler leaves the buffer owned by the vector, which lives until the scan is
    // done.
    zbar_image_set_data(image, pixels.data(), pixels.size(), nullptr);
    zbar_scan_image(scanner, image);
    std::vector<std::string> found;
    for (const zbar_symbol_t* s = zbar_image_first_symbol(image); s; s = zbar_symbol_next(s))
        found.push_back(std::string(zbar_get_symbol_name(zbar_symbol_get_type(s))) + ":" +
                        zbar_symbol_get_data(s));
    zbar_image_destroy(image);
    zbar_image_scanner_destroy(scanner);
    return found;
}

// modules is the symbol width without quiet zones: 95 for EAN-13 and UPC-A, 67 for EAN-8, 51 for
// UPC-E.
struct Symbol {
    int type;
    std::string code;
    std::string read_as;
    int modules;
};

// The element rectangle of the symbol with both quiet zones and the digit row, turned at 90
// and 270 degrees.
ElementRect element_rect(const Symbol& symbol, int magnification, int angle) {
    const common::LabelMagnificationRow& row = common::kLabelMagnification[magnification - 1];
    const double x = row.module_width;
    // The length across the bars is a quiet zone on each side plus the symbol, so EAN-13 with q
    // quiet modules is (2q + 95) times the module width.
    const double along = 2 * x * common::kLabelQuietZoneModules[symbol.type] + symbol.modules * x;
    const double across = row.guard_height;
    // At 90 and 270 degrees the two sides swap, so the rectangle's width becomes the guard height.
    const bool turned = angle == 90 || angle == 270;
    return {kMargin, kMargin, kMargin + (turned ? across : along),
            kMargin + (turned ? along : across)};
}

QImage render(const Symbol& symbol, int magnification, int angle) {
    const ElementRect rect = element_rect(symbol, magnification, angle);
    // 2540 hundredths of a millimetre make an inch, so this turns rectangle units into dots.
    const double dots_per_hundredth = kDotsPerInch / 2540.0;
    QImage picture(static_cast<int>((rect.right + kMargin) * dots_per_hundredth),
                   static_cast<int>((rect.bottom + kMargin) * dots_per_hundredth),
                   QImage::Format_RGB32);
    // The picture carries the same 300 dpi that its pixel size was worked out with.
    picture.setDotsPerMeterX(static_cast<int>(kDotsPerInch / 0.0254));
    picture.setDotsPerMeterY(static_cast<int>(kDotsPerInch / 0.0254));
    picture.fill(Qt::white);
    common::ImageTarget printer(picture);
    set_barcode_element_params_printer({.type = symbol.type,
                                        .code = symbol.code,
                                        .angle = angle,
                                        .colour = common::kBlack,
                                        .show_text = 1,
                                        .font = {.face = "OCR-B 10 BT"}});
    draw_barcode_element_printer(printer, magnification, 1, rect);
    printer.end();
    return picture;
}

TEST(LabelSymbolScan, EveryTypeAndRotationReadsAsItsCode) {
    const std::array<Symbol, 4> symbols{{
        /* 0*/ {common::kEan13, "6901234567892", "EAN-13:6901234567892", 95},
        /* 1*/ {common::kEan8, "12345670", "EAN-8:12345670", 67},
        /* 2*/ {common::kUpcA, "036000291452", "UPC-A:036000291452", 95},
        /* 3*/ {common::kUpcE, upce_code("123456"), "UPC-E:0" + upce_code("123456"), 51},
    }};
    // Magnification is an index into kLabelMagnification, which element_rect reads at index minus
    // one.
    for (const Symbol& symbol : symbols)
        for (int magnification : {1, 4, 14})
            for (int angle : {0, 90, 180, 270}) {
                const QImage picture = render(symbol, magnification, angle);
                EXPECT_EQ(read_symbols(picture), std::vector<std::string>{symbol.read_as})
                    << symbol.code << " index " << magnification << " angle " << angle;
            }
}

} // namespace
} // namespace generation
