#pragma once

#include <filesystem>

namespace platform {

// Hides a file from other users of the machine. Linux has no hidden attribute and the file's
// name is fixed, so the file is made readable and writable by its owner only (0600); a
// Windows build sets the hidden attribute. False when the file cannot be changed.
bool make_hidden_file(const std::filesystem::path& file);

} // namespace platform
