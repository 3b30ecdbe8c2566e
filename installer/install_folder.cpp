/*
 * Turns the package's Windows-style default folder and the text typed on the directory page into
 * paths below the home folder or the Program Files mapping. propose_install_folder drops any drive
 * and leading separators before joining below home, unless a relative folder is to go under
 * Program Files. install_folder_from_text trims the text and anchors relative text at home. Both
 * join through below, which puts exactly one '/' between the folder and the relative part.
 */
#include "installer/install_folder.h"

#include "installer/payload_walk.h"
#include "platform/folders.h"

namespace installer {
namespace {

// Only spaces and tabs are trimmed. "  a b\t" gives "a b"; all-blank text gives an empty view.
std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string below(const std::filesystem::path& folder, std::string_view relative) {
    std::string path = folder.string();
    // An empty folder yields "/" before the relative part.
    if (path.empty() || path.back() != '/')
        path += '/';
    return path + to_native_separators(std::string(relative));
}

} // namespace

FolderMapping system_folder_mapping() {
    return {platform::home_folder(), platform::program_files_folder()};
}

std::string propose_install_folder(std::string_view default_directory, bool under_program_files,
                                   const FolderMapping& folders) {
    const bool has_drive = default_directory.find(':') != std::string_view::npos;
    const bool rooted = !default_directory.empty() && default_directory.front() == '\\';
    // Only a folder with neither a drive nor a leading '\' goes under Program Files; "\dir" with
    // the flag set still lands below home.
    if (under_program_files && !has_drive && !rooted)
        return below(folders.program_files, default_directory);
    std::string_view rest = default_directory;
    // Only the text after the first ':' is kept, and its leading separators are removed next.
    // "C:\App" becomes "App" below home.
    if (has_drive)
        rest.remove_prefix(rest.find(':') + 1);
    while (!rest.empty() && (rest.front() == '\\' || rest.front() == '/'))
        rest.remove_prefix(1);
    return below(folders.home, rest);
}

std::optional<std::string> install_folder_from_text(std::string_view text,
                                                    const std::filesystem::path& home) {
    std::string folder(trimmed(text));
    // Only one trailing '/' is removed: "/opt/app/" becomes "/opt/app", and "/" alone becomes
    // empty and is refused.
    if (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    if (folder.empty())
        return std::nullopt;
    if (folder.front() != '/')
        folder = below(home, folder);
    return folder;
}

} // namespace installer
