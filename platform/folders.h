#pragma once

#include <filesystem>
#include <vector>

// The user's special folders on this system. Each ends without a separator.

namespace platform {

std::filesystem::path home_folder();
// Where menu entries go: $XDG_DATA_HOME/applications.
std::filesystem::path programs_folder();
// The XDG desktop folder.
std::filesystem::path desktop_folder();
// Where programs are installed for this user: ~/.local/opt.
std::filesystem::path program_files_folder();
// The user's configuration folder: $XDG_CONFIG_HOME, else ~/.config.
std::filesystem::path config_folder();
// The user's data folder: $XDG_DATA_HOME, else ~/.local/share.
std::filesystem::path data_folder();
// The folders above that belong to the user's account rather than to a program: home, data,
// configuration, menu, desktop and Program Files.
std::vector<std::filesystem::path> user_base_folders();

} // namespace platform
