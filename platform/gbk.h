#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The system's files and byte counts are GBK (code page 936); the programs hold UTF-8 texts.

namespace platform {

// Characters that GBK cannot hold become "?".
std::string utf8_to_gbk(std::string_view utf8);
// Whether GBK holds every character of the text.
bool gbk_holds(std::string_view utf8);
// Invalid byte sequences become U+FFFD.
std::string gbk_to_utf8(std::string_view gbk);
// The length of a text in GBK bytes (a Chinese character counts 2).
std::size_t gbk_length(std::string_view utf8);

} // namespace platform
