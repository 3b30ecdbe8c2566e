#pragma once

#include <string>
#include <string_view>

// BIFF8 keeps its texts in UTF-16; the programs hold UTF-8.

namespace workbook {

// Invalid UTF-8 bytes become U+FFFD.
std::u16string utf8_to_utf16(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string utf16_to_utf8(std::u16string_view utf16);

} // namespace workbook
