/*
 * Registers font files with Qt's font database for this process and lists the families it knows;
 * the user font folder lies under the data folder.
 */
#include "platform/fonts.h"

#include "platform/folders.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QStringList>

namespace platform {

int register_font_file(const std::filesystem::path& path) {
    std::error_code ignored;
    // The file is made 0644 first, even when no GUI application runs, and a failure to do so is
    // ignored.
    std::filesystem::permissions(
        path,
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
            std::filesystem::perms::group_read | std::filesystem::perms::others_read,
        ignored);
    // Fonts serve windows; a program without them (a command-line tool) has none to add.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return 0;
    // addApplicationFont gives a negative id on failure.
    return QFontDatabase::addApplicationFont(QString::fromStdString(path.string())) >= 0 ? 1 : 0;
}

std::filesystem::path fonts_folder() {
    // The empty last component gives the path its trailing separator.
    return data_folder() / "fonts" / "";
}

std::vector<std::string> installed_font_families() {
    std::vector<std::string> names;
    for (const QString& family : QFontDatabase::families())
        names.push_back(family.toStdString());
    return names;
}

} // namespace platform
