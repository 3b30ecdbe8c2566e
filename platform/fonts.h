#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace platform {

// Makes a font file available to the programs of this log-on; 1 on success, 0 on failure.
int register_font_file(const std::filesystem::path& path);
// The user's font folder, ending in a separator.
std::filesystem::path fonts_folder();
// The installed font family names, in the system's order.
std::vector<std::string> installed_font_families();

} // namespace platform
