#include "symbols/bmp_file.h"

#include <cstdint>
#include <cstring>

namespace symbols {
namespace {

constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;

void put16(char*& out, std::uint16_t value) {
    *out++ = static_cast<char>(value & 0xFF);
    *out++ = static_cast<char>(value >> 8);
}

void put32(char*& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        *out++ = static_cast<char>((value >> shift) & 0xFF);
}

// A 32-bit pixel lies in memory as blue, green, red and a fourth byte; the file keeps the first
// three. Four pixels at a time become three words.
void pack_row(const uchar* from, uchar* to, int width) {
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN);
    int x = 0;
    for (; x + 4 <= width; x += 4, from += 16, to += 12) {
        std::uint32_t p[4];
        std::memcpy(p, from, sizeof p);
        const std::uint32_t packed[3] = {(p[0] & 0xFFFFFF) | (p[1] << 24),
                                         ((p[1] >> 8) & 0xFFFF) | (p[2] << 16),
                                         ((p[2] >> 16) & 0xFF) | (p[3] << 8)};
        std::memcpy(to, packed, sizeof packed);
    }
    for (; x < width; ++x, from += 4, to += 3) {
        to[0] = from[0];
        to[1] = from[1];
        to[2] = from[2];
    }
}

} // namespace

std::string bmp_file_bytes(const QImage& image) {
    const QImage rgb = image.format() == QImage::Format_RGB32
                           ? image
                           : image.convertToFormat(QImage::Format_RGB32);
    const int width = rgb.width();
    const int height = rgb.height();
    const int row_size = (width * 3 + 3) / 4 * 4;
    const std::uint32_t pixel_bytes = static_cast<std::uint32_t>(row_size) * height;
    const std::uint32_t offset = kFileHeaderSize + kInfoHeaderSize;

    std::string bytes(offset + pixel_bytes, '\0');
    char* out = bytes.data();
    *out++ = 'B';
    *out++ = 'M';
    put32(out, offset + pixel_bytes);
    put32(out, 0); // reserved
    put32(out, offset);
    put32(out, kInfoHeaderSize);
    put32(out, static_cast<std::uint32_t>(width));
    put32(out, static_cast<std::uint32_t>(height)); // positive: bottom-up rows
    put16(out, 1);                                  // planes
    put16(out, 24);                                 // bits per pixel
    put32(out, 0);                                  // no compression
    put32(out, pixel_bytes);
    put32(out, static_cast<std::uint32_t>(image.dotsPerMeterX()));
    put32(out, static_cast<std::uint32_t>(image.dotsPerMeterY()));
    put32(out, 0); // colours used
    put32(out, 0); // important colours

    for (int y = 0; y < height; ++y)
        pack_row(rgb.constScanLine(y),
                 reinterpret_cast<uchar*>(bytes.data()) + offset +
                     static_cast<std::size_t>(height - 1 - y) * row_size,
                 width);
    return bytes;
}

} // namespace symbols
