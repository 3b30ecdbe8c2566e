#pragma once

#include <QImage>

#include <filesystem>
#include <optional>
#include <string>

// Product pictures: files in the picture folder named by the code and any extension.

namespace database {

// The name (no folder) of the first file, in name order, matching code + ".*".
std::optional<std::string> find_product_picture(const std::filesystem::path& picture_folder,
                                                const std::string& code);

// The picture in a BMP, PNG or JPEG file; a null image when the file holds none of them.
QImage read_picture_file(const std::filesystem::path& file);

} // namespace database
