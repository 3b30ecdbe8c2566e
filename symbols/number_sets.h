#pragma once

#include <array>
#include <string_view>

// The seven-module patterns of the number sets A, B and C of GB 12904-2003 (ISO/IEC 15420
// table 1), shared by the preview's bar painters and the label side's module encoder.

namespace symbols {

// Number sets as both renderers number them.
enum NumberSet : int { kSetA = 1, kSetB = 2, kSetC = 3 };

// The pattern of a digit 0..9 in a set 1..3, '1' for a bar module; the callers check the set.
constexpr std::string_view number_set_pattern(int digit, int number_set) {
    constexpr std::array<std::array<std::string_view, 3>, 10> kPatterns{{
        {"0001101", "0100111", "1110010"},
        {"0011001", "0110011", "1100110"},
        {"0010011", "0011011", "1101100"},
        {"0111101", "0100001", "1000010"},
        {"0100011", "0011101", "1011100"},
        {"0110001", "0111001", "1001110"},
        {"0101111", "0000101", "1010000"},
        {"0111011", "0010001", "1000100"},
        {"0110111", "0001001", "1001000"},
        {"0001011", "0010111", "1110100"},
    }};
    return kPatterns[digit][number_set - 1];
}

} // namespace symbols
