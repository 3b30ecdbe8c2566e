#pragma once

#include "symbols/symbol_type.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Runs of codes from a start code: the serial part (the last data digits) steps up or down, or
// the code repeats. The digits before the serial part never change, nor does the manufacturer
// number of a UPC-E run.

namespace generation {

enum class BatchMode { kIncreasing, kDecreasing, kCopy };

// Width of the serial part per symbol type.
inline constexpr std::array<int, 4> kSerialWidths{5, 4, 5, 3};

// The data digits after `code`: the last n characters plus one, keeping their width and leading
// zeros; nothing when they were all nines.
std::optional<std::string> increment_serial_part(std::string_view code, int n);
// The same, minus one; nothing when the last n characters were all zeros.
std::optional<std::string> decrement_serial_part(std::string_view code, int n);

struct BatchRequest {
    symbols::SymbolType type = symbols::kEan13;
    std::string start_digits; // data digits of the first code
    long long count = 0;      // 0 or less generates nothing
    BatchMode mode = BatchMode::kIncreasing;
};

enum class RunEnd { kCountReached, kSerialLimit };

// Appends the full codes (check digit included) of the run to `codes`, calling
// `before_each_code` once before each code. A run stops at its serial limit rather than carry
// into the digits before the serial part; a UPC-E run stops before the first code that is not
// standard or not of its first code's manufacturer number.
RunEnd generate_code_run(const BatchRequest& request, std::vector<std::string>& codes,
                         const std::function<void()>& before_each_code);

// Draws a whole number uniformly from 1 to `upper`.
using UniformDraw = std::function<std::size_t(std::size_t upper)>;
UniformDraw seeded_uniform_draw(std::uint64_t seed);

// Size div 3 times: takes the code at a drawn position out and puts it back at a drawn
// position among the others, so a moved code never ends in the last place.
void shuffle_generated_codes(std::vector<std::string>& codes, const UniformDraw& draw);

} // namespace generation
