#pragma once

#include <algorithm>
#include <string_view>

namespace symbols {

// True when every character is one of the digits 0 to 9 (and so for an empty text).
inline bool is_digit_text(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace symbols
