/*
 * Bytes that common::looks_like_jpeg accepts go to the JPEG decoder; any others are loaded by Qt
 * as BMP, giving a null image when that fails.
 */
#include "installer/package_picture.h"

#include "common/jpeg_decoder.h"

namespace installer {

QImage package_picture(const std::string& bytes) {
    if (common::looks_like_jpeg(bytes.data(), bytes.size()))
        return common::decode_jpeg(bytes.data(), bytes.size());
    QImage image;
    image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()),
                       "BMP");
    return image;
}

} // namespace installer
