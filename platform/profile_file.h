#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// Profile (ini) files in GBK, read and written one value at a time. Texts are UTF-8 here.
// Section and key names match without regard to the case of ASCII letters.

namespace platform {

// Makes or replaces "key=value" in the section, making the section at the end when missing;
// every other line stays as it was. The file is rewritten through a temporary file and a
// rename, so a failed write leaves it whole. False when it cannot be written, or when a
// name or the value holds CR, LF or NUL, which would make lines of their own.
bool write_profile_string(const std::filesystem::path& file, std::string_view section,
                          std::string_view key, std::string_view value);

// The value of the key, or the fallback when the file, section or key is missing.
std::string read_profile_string(const std::filesystem::path& file, std::string_view section,
                                std::string_view key, std::string_view fallback = {});

struct ProfileValue {
    std::string section;
    std::string key;
    std::string value;
};

// The same bytes as writing each value in turn with write_profile_string, in one rewrite;
// nothing is written when one of them is refused.
bool write_profile_strings(const std::filesystem::path& file,
                           const std::vector<ProfileValue>& values);

} // namespace platform
