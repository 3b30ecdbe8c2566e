#pragma once

#include <string>
#include <string_view>

namespace generation {

// Writes the bytes to the file, replacing any file of that name only once they are all written.
// A failure is reported in a box naming the file; returns whether the file was written.
bool write_file_or_report(const std::string& path, std::string_view bytes);

// The path as chosen, with `extension` (".bmp") added when the file name has none.
std::string with_default_extension(const std::string& path, const std::string& extension);

} // namespace generation
