/*
 * Finds, reads, names and copies product picture files. A record's picture is located by listing
 * the picture folder for names starting with the code and a dot. Contents are recognised by their
 * bytes, not by the extension. Copies into the folder are restricted to the owner after writing.
 */
#include "database/product_picture.h"

#include "common/jpeg_decoder.h"
#include "platform/owner_only_file.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <vector>

namespace database {

std::optional<std::string> find_product_picture(const std::filesystem::path& picture_folder,
                                                const std::string& code) {
    // The code is compared with the names found, never made part of a path.
    const std::string prefix = code + ".";
    std::vector<std::string> matches;
    std::error_code error;
    // Stepped with the error overload: a folder that fails to read on finds no picture.
    for (std::filesystem::directory_iterator walk(picture_folder, error), end;
         !error && walk != end; walk.increment(error)) {
        const std::string name = walk->path().filename().string();
        std::error_code unreadable;
        // The name must be longer than the prefix, so a bare "123." is skipped; an entry whose
        // type cannot be read counts as no regular file.
        if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
            walk->is_regular_file(unreadable))
            matches.push_back(name);
    }
    if (matches.empty())
        return std::nullopt;
    // min_element compares bytewise, so for "123.png" and "123.jpg" the ".jpg" one is chosen.
    return *std::min_element(matches.begin(), matches.end());
}

QImage read_picture_file(const std::filesystem::path& file) {
    QFile in(QString::fromStdString(file.string()));
    if (!in.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = in.readAll();
    // JPEG goes to the common decoder; other bytes are tried as BMP, then PNG, by naming the
    // format explicitly.
    if (common::looks_like_jpeg(bytes.constData(), static_cast<std::size_t>(bytes.size())))
        return common::decode_jpeg(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    QImage image;
    for (const char* format : {"BMP", "PNG"})
        if (image.loadFromData(bytes, format))
            return image;
    return {};
}

bool is_picture_of_code(const std::string& name, const std::string& code) {
    // Example: name "6901.png" with code "6901" is true; "69012.png" is false because the
    // character after the code is '2', not '.'.
    return name.size() > code.size() && name.compare(0, code.size(), code) == 0 &&
           name[code.size()] == '.';
}

bool is_plain_file_name(const std::string& name) {
    // An empty name fails the first test, since find_first_not_of finds nothing; "..", "." and
    // "a/b" are rejected as well.
    return name.find_first_not_of('.') != std::string::npos &&
           name.find_first_of("/\\") == std::string::npos;
}

std::string picture_extension(const std::filesystem::path& chosen) {
    const std::string name = chosen.filename().string();
    // rfind takes the last dot: "shot.large.png" gives ".png"; a name ending in "." gives ".".
    const auto dot = name.rfind('.');
    if (dot != std::string::npos)
        return name.substr(dot);
    QFile in(QString::fromStdString(chosen.string()));
    // Only the first 8 bytes are read; a file that cannot be opened gives an empty head and so
    // ".".
    const QByteArray head = in.open(QIODevice::ReadOnly) ? in.read(8) : QByteArray();
    if (common::looks_like_jpeg(head.constData(), static_cast<std::size_t>(head.size())))
        return ".jpg";
    if (head.startsWith("\x89PNG"))
        return ".png";
    if (head.startsWith("BM"))
        return ".bmp";
    return ".";
}

bool copy_picture_file(const std::filesystem::path& source, const std::filesystem::path& target) {
    std::error_code error;
    std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing,
                               error);
    // Success needs both the copy and the owner-only restriction; a copy whose restriction fails
    // still reports false.
    return !error && platform::make_owner_only_file(target);
}

} // namespace database
