/*
 * Converts a picture to one byte of grey per pixel and hands it to one of two barcode libraries,
 * zbar or ZXing, each limited to EAN-13, EAN-8, UPC-A and UPC-E. read_barcodes builds the pixel
 * buffer once and picks the reader. Both readers return each symbol in the same ReadSymbol shape:
 * the library's name for its type, the decoded data, and a box around the points the library
 * reported.
 */
#include "support/barcode_reader.h"

// zbar first: ZXing's headers define macros named like zbar's exception classes.
#include <zbar.h>

#define ZX_USE_UTF8 // texts as UTF-8, as the reader's next version gives them
#include <ZXing/ReadBarcode.h>

#include <memory>

namespace test_support {
namespace {

// The picture's grey levels, one byte a pixel, rows without padding.
std::vector<unsigned char> grey_pixels(const QImage& picture) {
    // Grayscale8 scan lines are padded to four-byte boundaries, so each row is copied on its own
    // without the padding; a 101-pixel-wide picture has 104-byte lines, of which 101 bytes are
    // kept.
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    const int width = grey.width();
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * grey.height());
    for (int y = 0; y < grey.height(); ++y)
        std::copy_n(grey.constScanLine(y), width, pixels.begin() + std::size_t(y) * width);
    return pixels;
}

std::vector<ReadSymbol> read_with_zbar(std::vector<unsigned char>& pixels, int width, int height) {
    std::unique_ptr<zbar::zbar_image_scanner_t, decltype(&zbar::zbar_image_scanner_destroy)>
        scanner(zbar::zbar_image_scanner_create(), zbar::zbar_image_scanner_destroy);
    // Switching every symbology off with ZBAR_NONE before switching on the four wanted ones keeps
    // zbar from reporting other types it enables by default.
    zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    for (zbar::zbar_symbol_type_t type :
         {zbar::ZBAR_EAN13, zbar::ZBAR_EAN8, zbar::ZBAR_UPCA, zbar::ZBAR_UPCE})
        zbar::zbar_image_scanner_set_config(scanner.get(), type, zbar::ZBAR_CFG_ENABLE, 1);

    std::unique_ptr<zbar::zbar_image_t, decltype(&zbar::zbar_image_destroy)> image(
        zbar::zbar_image_create(), zbar::zbar_image_destroy);
    // Y800 is zbar's plain one-byte grey format, which matches the layout grey_pixels builds.
    zbar::zbar_image_set_format(image.get(), zbar_fourcc('Y', '8', '0', '0'));
    zbar::zbar_image_set_size(image.get(), width, height);
    // The null cleanup handler leaves the buffer owned by the caller's vector, which outlives the
    // scan.
    zbar::zbar_image_set_data(image.get(), pixels.data(), pixels.size(), nullptr);
    zbar::zbar_scan_image(scanner.get(), image.get());

    std::vector<ReadSymbol> found;
    for (const zbar::zbar_symbol_t* symbol = zbar::zbar_image_first_symbol(image.get());
         symbol != nullptr; symbol = zbar::zbar_symbol_next(symbol)) {
        const char* name = zbar::zbar_get_symbol_name(zbar::zbar_symbol_get_type(symbol));
        QRect location;
        // A default QRect is null, and uniting with a null rect gives the other one, so the box
        // starts at the first point; points (10,5) and (40,5) give x 10, width 31, height 1.
        for (unsigned i = 0; i < zbar::zbar_symbol_get_loc_size(symbol); ++i)
            location |= QRect(zbar::zbar_symbol_get_loc_x(symbol, i),
                              zbar::zbar_symbol_get_loc_y(symbol, i), 1, 1);
        found.push_back({name, zbar::zbar_symbol_get_data(symbol), location});
    }
    return found;
}

std::vector<ReadSymbol> read_with_zxing(const std::vector<unsigned char>& pixels, int width,
                                        int height) {
    const ZXing::ImageView view(pixels.data(), width, height, ZXing::ImageFormat::Lum);
    const auto hints =
        ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::EAN13 | ZXing::BarcodeFormat::EAN8 |
                                        ZXing::BarcodeFormat::UPCA | ZXing::BarcodeFormat::UPCE);
    std::vector<ReadSymbol> found;
    for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
        QRect location;
        // ZXing reports the symbol's corners, which are united into a box the same way zbar's
        // points are.
        for (const ZXing::PointI& corner : result.position())
            location |= QRect(corner.x, corner.y, 1, 1);
        found.push_back({ZXing::ToString(result.format()), result.text(), location});
    }
    return found;
}

} // namespace

// Conversion keeps the picture's size, so its width and height describe the grey buffer as well.
std::vector<ReadSymbol> read_barcodes(const QImage& picture, Reader reader) {
    std::vector<unsigned char> pixels = grey_pixels(picture);
    if (reader == Reader::kZxing)
        return read_with_zxing(pixels, picture.width(), picture.height());
    return read_with_zbar(pixels, picture.width(), picture.height());
}

} // namespace test_support
