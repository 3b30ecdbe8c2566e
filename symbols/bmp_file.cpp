#include "symbols/bmp_file.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define ZORVIK_X86_PACKING
#endif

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
// three.
void pack_pixels(const uchar* from, uchar* to, int count) {
    for (int x = 0; x < count; ++x, from += 4, to += 3) {
        to[0] = from[0];
        to[1] = from[1];
        to[2] = from[2];
    }
}

#ifdef ZORVIK_X86_PACKING
// Four pixels at a time become twelve bytes: one byte shuffle drops the fourth byte of each.
// The four bytes stored past them are written over by the next pixels, so the wide steps stop
// while two pixels of the row remain.
constexpr int kWideStepStop = 6;

__attribute__((target("ssse3"))) void pack_row_ssse3(const uchar* from, uchar* to, int width) {
    const __m128i order = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    int x = 0;
    for (; x + kWideStepStop <= width; x += 4, from += 16, to += 12)
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(to),
            _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from)), order));
    pack_pixels(from, to, width - x);
}

// Sixteen pixels at a time become 48 bytes through one byte permutation across the register;
// the last pixels of the row go through masked loads and stores.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void pack_row_avx512(const uchar* from,
                                                                            uchar* to, int width) {
    alignas(64) static const std::array<std::uint8_t, 64> kOrder = [] {
        std::array<std::uint8_t, 64> order{};
        for (int i = 0; i < 48; ++i)
            order[i] = static_cast<std::uint8_t>(i / 3 * 4 + i % 3);
        return order;
    }();
    const __m512i order = _mm512_load_si512(kOrder.data());
    const auto low_bytes = [](int count) -> __mmask64 {
        return count >= 64 ? ~__mmask64{0} : (__mmask64{1} << count) - 1;
    };
    for (int x = 0; x < width; x += 16, from += 64, to += 48) {
        const int pixels = std::min(16, width - x);
        const __m512i bgrx = _mm512_maskz_loadu_epi8(low_bytes(pixels * 4), from);
        _mm512_mask_storeu_epi8(to, low_bytes(pixels * 3),
                                _mm512_maskz_permutexvar_epi8(low_bytes(48), order, bgrx));
    }
}
#endif

using PackRow = void (*)(const uchar* from, uchar* to, int width);

// The fastest way the processor has.
PackRow row_packer() {
#ifdef ZORVIK_X86_PACKING
    if (__builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw"))
        return pack_row_avx512;
    if (__builtin_cpu_supports("ssse3"))
        return pack_row_ssse3;
#endif
    return pack_pixels;
}

} // namespace

void write_bmp_file_bytes(const QImage& image, std::string& bytes) {
    const QImage rgb = image.format() == QImage::Format_RGB32
                           ? image
                           : image.convertToFormat(QImage::Format_RGB32);
    const int width = rgb.width();
    const int height = rgb.height();
    const int row_size = (width * 3 + 3) / 4 * 4;
    const std::uint32_t pixel_bytes = static_cast<std::uint32_t>(row_size) * height;
    const std::uint32_t offset = kFileHeaderSize + kInfoHeaderSize;

    bytes.resize(offset + pixel_bytes);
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

    static const PackRow pack_row = row_packer();
    uchar* row = reinterpret_cast<uchar*>(bytes.data()) + offset;
    const std::size_t pixel_row_bytes = static_cast<std::size_t>(width) * sizeof(QRgb);
    for (int y = height - 1; y >= 0; --y, row += row_size) {
        const uchar* pixels = rgb.constScanLine(y);
        // Bars run down many rows alike: such a row is the one packed just before it.
        if (y < height - 1 && std::memcmp(pixels, rgb.constScanLine(y + 1), pixel_row_bytes) == 0) {
            std::memcpy(row, row - row_size, static_cast<std::size_t>(row_size));
            continue;
        }
        pack_row(pixels, row, width);
        std::memset(row + width * 3, 0, static_cast<std::size_t>(row_size - width * 3));
    }
}

std::string bmp_file_bytes(const QImage& image) {
    std::string bytes;
    write_bmp_file_bytes(image, bytes);
    return bytes;
}

} // namespace symbols
