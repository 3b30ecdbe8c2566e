#include "common/jpeg_decoder.h"

#include <csetjmp>
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

#include <QImageReader>

namespace common {
namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf escape;
};

// libjpeg must not end the process on bad data; the decoder jumps back instead.
[[noreturn]] void leave_decoder(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->escape, 1);
}

void ignore_message(j_common_ptr) {}

// The same bound the picture reader sets for BMP and PNG files: a header may claim any size.
bool within_allocation_limit(JDIMENSION width, JDIMENSION height) {
    const auto limit_mb = static_cast<std::uint64_t>(QImageReader::allocationLimit());
    const std::uint64_t bytes = std::uint64_t{width} * height * 3;
    return limit_mb == 0 || bytes <= limit_mb * 1024 * 1024;
}

} // namespace

bool looks_like_jpeg(const char* bytes, std::size_t size) {
    return size >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xD8 &&
           static_cast<unsigned char>(bytes[2]) == 0xFF;
}

namespace {

// False when libjpeg gave up. The picture belongs to the caller, so a jump back out of the
// library leaves it in a defined state.
bool decode_into(const char* bytes, std::size_t size, QImage& image) {
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = leave_decoder;
    errors.base.output_message = ignore_message;
    if (setjmp(errors.escape) != 0) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes),
                 static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    if (!within_allocation_limit(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    image = QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height),
                   QImage::Format_RGB888);
    if (image.isNull()) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image.scanLine(static_cast<int>(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

QImage decode_jpeg(const char* bytes, std::size_t size) {
    QImage image;
    if (!decode_into(bytes, size, image))
        return {};
    return image;
}

} // namespace common
