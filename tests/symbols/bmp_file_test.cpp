#include "symbols/bmp_file.h"

#include <gtest/gtest.h>

namespace symbols {
namespace {

TEST(BmpFile, RowsAreBottomUpBlueGreenRedAndPaddedToFourBytes) {
    QImage image(2, 2, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(0x10, 0x20, 0x30));
    image.setPixel(1, 0, qRgb(0x40, 0x50, 0x60));
    image.setPixel(0, 1, qRgb(0x70, 0x80, 0x90));
    image.setPixel(1, 1, qRgb(0xA0, 0xB0, 0xC0));
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(7559);
    const std::string bmp = bmp_file_bytes(image);

    ASSERT_EQ(bmp.size(), 54u + 2 * 8);
    const std::string pixels = bmp.substr(54);
    // The bottom row first; 6 bytes of pixels and 2 of padding per row.
    EXPECT_EQ(pixels, std::string("\x90\x80\x70\xC0\xB0\xA0\0\0"
                                  "\x30\x20\x10\x60\x50\x40\0\0",
                                  16));
    EXPECT_EQ(bmp.substr(38, 8), std::string("\xC4\x0E\0\0\x87\x1D\0\0", 8)); // resolution

    const QImage read = QImage::fromData(QByteArray::fromStdString(bmp), "BMP");
    ASSERT_FALSE(read.isNull());
    EXPECT_EQ(read.convertToFormat(QImage::Format_RGB32), image);
}

// Rows are packed several pixels at a time and the rest apart, and a row like the one below it
// is copied: every width reads back whole, also where a row differs from the one below it in its
// last pixel only.
TEST(BmpFile, EveryWidthReadsBackPixelForPixel) {
    for (const int width : {1, 3, 4, 5, 6, 7, 8, 9, 13, 15, 16, 17, 31, 32, 33, 151}) {
        QImage image(width, 4, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y,
                               qRgb((x * 37 + y / 2) & 0xFF, (x * 11 + 90) & 0xFF, y / 2 * 70));
        image.setPixel(width - 1, 0, qRgb(1, 2, 3));
        const std::string bmp = bmp_file_bytes(image);
        EXPECT_EQ(bmp.size(), 54u + 4 * static_cast<std::size_t>((width * 3 + 3) / 4 * 4))
            << "width " << width;
        const QImage read = QImage::fromData(QByteArray::fromStdString(bmp), "BMP");
        ASSERT_FALSE(read.isNull()) << "width " << width;
        EXPECT_EQ(read.convertToFormat(QImage::Format_RGB32), image) << "width " << width;
    }
}

// A buffer that held another picture's file, longer or shorter, keeps none of its bytes.
TEST(BmpFile, WrittenOverAnotherFileTheBytesAreThoseOfTheImageAlone) {
    QImage wide(23, 9, QImage::Format_RGB32);
    wide.fill(qRgb(0xFE, 0xFD, 0xFC));
    QImage narrow(2, 3, QImage::Format_RGB32);
    narrow.fill(qRgb(0x01, 0x02, 0x03));
    narrow.setPixel(1, 2, qRgb(0x04, 0x05, 0x06));
    for (const QImage* before : {&wide, &narrow}) {
        std::string bytes = bmp_file_bytes(*before);
        for (const QImage* image : {&narrow, &wide}) {
            write_bmp_file_bytes(*image, bytes);
            EXPECT_EQ(bytes, bmp_file_bytes(*image));
        }
    }
    std::string bytes = bmp_file_bytes(wide);
    write_bmp_file_bytes(narrow, bytes);
    // 2 pixels, 6 bytes, and 2 bytes of padding that are zero though the buffer held 0xFC..
    EXPECT_EQ(bytes.substr(54, 8), std::string("\x03\x02\x01\x06\x05\x04\0\0", 8));
}

} // namespace
} // namespace symbols
