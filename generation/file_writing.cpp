/*
 * Writes a file through QSaveFile so that the bytes replace the old file only on commit, and
 * reports a failure in a message box. It also completes a chosen path with a default extension.
 */
#include "generation/file_writing.h"

#include "platform/dialogs.h"

#include <QSaveFile>

#include <filesystem>

namespace generation {

bool write_file_or_report(const std::string& path, std::string_view bytes) {
    QSaveFile file(QString::fromStdString(path));
    // Folders that allow no new files still let an existing file be replaced in place.
    file.setDirectWriteFallback(true);
    // The && chain stops at the first failure, so a short write is never committed.
    const bool written = file.open(QIODevice::WriteOnly) &&
                         file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
                             static_cast<qint64>(bytes.size()) &&
                         file.commit();
    if (!written)
        platform::dialogs().message_box("文件写入失败：" + path, "Zorvik:", platform::kError);
    return written;
}

std::string with_default_extension(const std::string& path, const std::string& extension) {
    // Only the file name counts: "codes.txt" stays as it is, while "out.v2/codes" becomes
    // "out.v2/codes.bmp".
    if (std::filesystem::path(path).has_extension())
        return path;
    return path + extension;
}

} // namespace generation
