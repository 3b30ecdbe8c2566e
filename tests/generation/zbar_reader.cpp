/*
 * Reads barcodes from a picture file: Qt loads it as 8-bit grey, the rows are packed into one
 * buffer, and zbar scans it as a Y800 image. Each symbol found comes back as its type name, a
 * colon and its data. A file Qt cannot load gives an empty list.
 */
#include "zbar_reader.h"

#include <QImage>
#include <zbar.h>

namespace test_support {

std::vector<std::string> read_symbols(const std::filesystem::path& picture) {
    using namespace zbar; // the C interface, as zbar.h declares it for C++
    const QImage grey =
        QImage(QString::fromStdString(picture.string())).convertToFormat(QImage::Format_Grayscale8);
    if (grey.isNull())
        return {};
    // zbar wants the grey bytes without the line padding Qt may add.
    std::vector<unsigned char> bytes;
    // Each row contributes exactly width bytes, so the buffer holds width times height bytes.
    bytes.reserve(static_cast<std::size_t>(grey.width() * grey.height()));
    for (int y = 0; y < grey.height(); ++y)
        bytes.insert(bytes.end(), grey.constScanLine(y), grey.constScanLine(y) + grey.width());

    zbar_image_scanner_t* scanner = zbar_image_scanner_create();
    // ZBAR_NONE with ZBAR_CFG_ENABLE switches every symbol type on.
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 1);
    zbar_image_t* image = zbar_image_create();
    zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image, static_cast<unsigned>(grey.width()),
                        static_cast<unsigned>(grey.height()));
    // The null cleanup handler leaves the bytes to the vector, which outlives the image until both
    // zbar objects are destroyed before returning.
    zbar_image_set_data(image, bytes.data(), bytes.size(), nullptr);
    zbar_scan_image(scanner, image);
    std::vector<std::string> symbols;
    for (const zbar_symbol_t* symbol = zbar_image_first_symbol(image); symbol != nullptr;
         symbol = zbar_symbol_next(symbol))
        symbols.push_back(std::string(zbar_get_symbol_name(zbar_symbol_get_type(symbol))) + ":" +
                          zbar_symbol_get_data(symbol));
    zbar_image_destroy(image);
    zbar_image_scanner_destroy(scanner);
    return symbols;
}

} // namespace test_support
