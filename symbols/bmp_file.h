#pragma once

#include <QImage>

#include <string>

// Symbol pictures are Windows BMP files: file header, 40-byte information header, 24 bits per
// pixel, uncompressed, rows bottom-up and padded to four bytes.

namespace symbols {

// The bytes of a BMP file of the image, with its resolution.
std::string bmp_file_bytes(const QImage& image);
// The same bytes put into `bytes` in place of what it held, in its storage when that is large
// enough: a picture composed again and again keeps one buffer.
void write_bmp_file_bytes(const QImage& image, std::string& bytes);

} // namespace symbols
