#pragma once

#include <QImage>

#include <cstddef>

// JPEG pictures decoded with libjpeg-turbo.

namespace common {

bool looks_like_jpeg(const char* bytes, std::size_t size);
// A null image when the data is not a whole JPEG picture the library can turn into RGB.
QImage decode_jpeg(const char* bytes, std::size_t size);

} // namespace common
