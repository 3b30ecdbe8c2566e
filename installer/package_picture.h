#pragma once

#include <QImage>

#include <string>

namespace installer {

// A picture stored in the package: a whole JPEG or BMP file; null when it does not load.
QImage package_picture(const std::string& bytes);

} // namespace installer
