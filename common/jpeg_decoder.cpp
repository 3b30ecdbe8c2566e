#include "common/jpeg_decoder.h"

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <vector>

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
std::uint64_t allocation_limit_bytes() {
    return static_cast<std::uint64_t>(QImageReader::allocationLimit()) * 1024 * 1024;
}

// A progressive picture is decoded scan by scan; a few dozen serve any real picture, while a
// small file can hold thousands that each cost a pass over the whole picture.
constexpr int kMaxScans = 100;

void stop_after_too_many_scans(j_common_ptr info) {
    if (info->is_decompressor &&
        reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxScans)
        info->err->error_exit(info);
}

} // namespace

bool looks_like_jpeg(const char* bytes, std::size_t size) {
    return size >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xD8 &&
           static_cast<unsigned char>(bytes[2]) == 0xFF;
}

namespace {

bool is_four_colour(J_COLOR_SPACE space) {
    return space == JCS_CMYK || space == JCS_YCCK;
}

// CMYK as the library hands it over; files with an Adobe marker (as Photoshop and print shops
// write them) store the inks inverted, 255 meaning no ink.
void cmyk_to_rgb(const JSAMPLE* cmyk, uchar* rgb, JDIMENSION width, bool inverted) {
    for (JDIMENSION i = 0; i < width; ++i, cmyk += 4, rgb += 3) {
        const unsigned k = inverted ? cmyk[3] : 255u - cmyk[3];
        for (int c = 0; c < 3; ++c) {
            const unsigned light = inverted ? cmyk[c] : 255u - cmyk[c];
            rgb[c] = static_cast<uchar>((light * k + 127) / 255);
        }
    }
}

// False when libjpeg gave up or the picture would go beyond the allocation limit, counting
// the library's own buffers with the picture. The picture belongs to the caller, so a jump
// back out of the library leaves it in a defined state.
bool decode_into(const char* bytes, std::size_t size, QImage& image,
                 std::vector<JSAMPLE>& four_colour_row) {
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    jpeg_progress_mgr progress{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = leave_decoder;
    errors.base.output_message = ignore_message;
    if (setjmp(errors.escape) != 0) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    progress.progress_monitor = stop_after_too_many_scans;
    info.progress = &progress;
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes),
                 static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    const std::uint64_t limit = allocation_limit_bytes();
    const std::uint64_t picture_bytes = std::uint64_t{info.image_width} * info.image_height * 3;
    if (limit != 0) {
        if (picture_bytes >= limit) {
            jpeg_destroy_decompress(&info);
            return false;
        }
        info.mem->max_memory_to_use = static_cast<long>(limit - picture_bytes);
    }
    const bool four_colour = is_four_colour(info.jpeg_color_space);
    info.out_color_space = four_colour ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&info);
    image = QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height),
                   QImage::Format_RGB888);
    if (image.isNull()) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    four_colour_row.resize(four_colour ? std::size_t{info.output_width} * 4 : 0);
    while (info.output_scanline < info.output_height) {
        uchar* line = image.scanLine(static_cast<int>(info.output_scanline));
        JSAMPROW row = four_colour ? four_colour_row.data() : line;
        jpeg_read_scanlines(&info, &row, 1);
        if (four_colour)
            cmyk_to_rgb(row, line, info.output_width, info.saw_Adobe_marker);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

QImage decode_jpeg(const char* bytes, std::size_t size) {
    QImage image;
    std::vector<JSAMPLE> four_colour_row;
    if (!decode_into(bytes, size, image, four_colour_row))
        return {};
    return image;
}

} // namespace common
