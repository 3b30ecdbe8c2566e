/*
 * Maps each special folder to a Qt standard location, or builds it from the home path, converting
 * Qt strings to filesystem paths.
 */
#include "platform/folders.h"

#include <QDir>
#include <QStandardPaths>

namespace platform {
namespace {
// writableLocation gives the single folder to write to, not the search list; when Qt cannot
// determine it, the path is empty.
std::filesystem::path location(QStandardPaths::StandardLocation which) {
    return std::filesystem::path(QStandardPaths::writableLocation(which).toStdString());
}
} // namespace

std::filesystem::path home_folder() {
    return std::filesystem::path(QDir::homePath().toStdString());
}

std::filesystem::path programs_folder() {
    return location(QStandardPaths::ApplicationsLocation);
}

std::filesystem::path desktop_folder() {
    return location(QStandardPaths::DesktopLocation);
}

std::filesystem::path program_files_folder() {
    // Not a Qt location: this folder is always built from the home path.
    return home_folder() / ".local" / "opt";
}

std::filesystem::path config_folder() {
    return location(QStandardPaths::GenericConfigLocation);
}

std::filesystem::path data_folder() {
    return location(QStandardPaths::GenericDataLocation);
}

std::vector<std::filesystem::path> user_base_folders() {
    return {home_folder(),     data_folder(),    config_folder(),
            programs_folder(), desktop_folder(), program_files_folder()};
}

} // namespace platform
