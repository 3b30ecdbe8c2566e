#pragma once

#include <filesystem>

namespace platform {

// The folder of the executable, below which the program keeps its files.
std::filesystem::path program_folder();
// Tests point the program at a scratch folder; an empty path returns to the executable's.
void set_program_folder(const std::filesystem::path& folder);

} // namespace platform
