#pragma once

#include <optional>
#include <string>
#include <string_view>

// The bar height that the user applies, in millimetres on screen and in hundredths of a
// millimetre in the preview state.

namespace generation {

// Hundredths of a millimetre as millimetres with the fewest decimals needed: 4570 is "45.7".
std::string bar_height_text(int hundredths);

// The height that a box text applies: the millimetres symbols::truncated to hundredths; nothing
// when the text reads outside 8 to 50 mm (an empty or non-numeric text reads 0).
std::optional<int> bar_height_from_text(std::string_view millimetres);

} // namespace generation
