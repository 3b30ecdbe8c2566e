#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Where the product goes. Package folders are Windows paths; here a drive root is the home
// folder and "Program Files" the user's ~/.local/opt.

namespace installer {

struct FolderMapping {
    std::filesystem::path home;
    std::filesystem::path program_files;
};

FolderMapping system_folder_mapping();

// The proposal of the directory page: relative with `under_program_files` below Program Files;
// relative, "\dir" or "X:\dir" below the home folder.
std::string propose_install_folder(std::string_view default_directory, bool under_program_files,
                                   const FolderMapping& folders);

// The folder typed on the directory page: trimmed, one trailing separator dropped; a relative
// text is taken below the home folder. Empty when nothing is left.
std::optional<std::string> install_folder_from_text(std::string_view text,
                                                    const std::filesystem::path& home);

} // namespace installer
