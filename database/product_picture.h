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

// True when the picture name is the code followed by an extension: the record's own picture.
bool is_picture_of_code(const std::string& name, const std::string& code);

// A name that stays inside the folder it is joined to: not empty, without "/" or "\" and
// not only dots. Names stored in records may come from a restored archive.
bool is_plain_file_name(const std::string& name);

// The extension under which a chosen picture is stored: the file's name (never its folders)
// from its last "." on; for a name without ".", the extension of the picture format its
// content shows (".jpg", ".png", ".bmp"), or "." when it shows none.
std::string picture_extension(const std::filesystem::path& chosen);

// Copies a picture into the picture folder, replacing a file of that name; the copy is the
// owner's only, as every file of the data folder. False when it cannot be written.
bool copy_picture_file(const std::filesystem::path& source, const std::filesystem::path& target);

} // namespace database
