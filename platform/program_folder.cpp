/*
 * Gives the executable's folder unless a non-empty override has been set, which then wins.
 */
#include "platform/program_folder.h"

#include <QCoreApplication>

namespace platform {
namespace {
// A function-local static that stays empty until set_program_folder stores a path.
std::filesystem::path& override_folder() {
    static std::filesystem::path folder;
    return folder;
}
} // namespace

std::filesystem::path program_folder() {
    if (!override_folder().empty())
        return override_folder();
    return std::filesystem::path(QCoreApplication::applicationDirPath().toStdString());
}

void set_program_folder(const std::filesystem::path& folder) {
    override_folder() = folder;
}

} // namespace platform
