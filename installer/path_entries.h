#pragma once

#include <string>

// What stands at a path, looked at without following a symbolic link: the installation must
// never act through a link it did not make.

namespace installer {

// Anything at all: a file, a folder, a link (even a dangling one).
bool entry_exists(const std::string& path);

// A folder itself, not a link to one.
bool is_real_folder(const std::string& path);

} // namespace installer
