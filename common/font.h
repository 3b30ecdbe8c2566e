#pragma once

#include <string>

namespace common {

// A font as the label elements and the drawing targets carry it.
struct Font {
    std::string face = "宋体";
    int size = 9;       // points
    int escapement = 0; // tenths of a degree, counter-clockwise
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;

    bool operator==(const Font&) const = default;
};

} // namespace common
