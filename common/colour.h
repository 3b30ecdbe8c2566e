/*
 * Packs red, green and blue into one 32-bit Colour, eight bits each, and reads them back:
 * make_colour(1, 2, 3) gives 0x030201. kNoColour sets the top byte, which make_colour with
 * components 0–255 never does.
 */
#pragma once

#include <cstdint>

namespace common {

// 0x00BBGGRR: red + green * 256 + blue * 65536.
using Colour = std::uint32_t;
inline constexpr Colour kNoColour = 0xFF000000;
inline constexpr Colour kBlack = 0x000000;
inline constexpr Colour kWhite = 0xFFFFFF;

inline constexpr Colour make_colour(int red, int green, int blue) {
    return static_cast<Colour>(red | (green << 8) | (blue << 16));
}
inline constexpr int red_of(Colour c) {
    return static_cast<int>(c & 0xFF);
}
inline constexpr int green_of(Colour c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
inline constexpr int blue_of(Colour c) {
    return static_cast<int>((c >> 16) & 0xFF);
}

} // namespace common
