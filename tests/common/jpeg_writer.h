#pragma once

#include <jpeglib.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace common::testing {

// What the test pictures are saved as: the input samples per pixel and the file's colour
// space, Adobe marker and progression.
struct JpegLook {
    J_COLOR_SPACE input = JCS_RGB; // JCS_RGB (3 samples) or JCS_CMYK (4)
    J_COLOR_SPACE stored = JCS_YCbCr;
    bool adobe_marker = false;
    bool progressive = false;
};

// Samples of the pixel at (x, y), as many as the input colour space has.
using PixelSamples = std::function<std::vector<JSAMPLE>(int x, int y)>;

// A JPEG file written by libjpeg at quality 100, without chroma subsampling.
inline std::string write_jpeg(int width, int height, const JpegLook& look,
                              const PixelSamples& pixel) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.in_color_space = look.input;
    info.input_components = look.input == JCS_CMYK ? 4 : 3;
    jpeg_set_defaults(&info);
    jpeg_set_colorspace(&info, look.stored);
    info.write_Adobe_marker = look.adobe_marker ? TRUE : FALSE;
    for (int c = 0; c < info.num_components; ++c)
        info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    jpeg_set_quality(&info, 100, TRUE);
    if (look.progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row;
    while (info.next_scanline < info.image_height) {
        row.clear();
        for (int x = 0; x < width; ++x)
            for (JSAMPLE s : pixel(x, static_cast<int>(info.next_scanline)))
                row.push_back(s);
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string file(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return file;
}

} // namespace common::testing
