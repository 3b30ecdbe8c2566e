#pragma once

#include "common/draw_target.h"

#include <cmath>

// The drawing attributes that the label page sets on its target before each part of a label,
// with the defaults of the canvases: any attribute not given takes its default, and the font
// is always the default one.

namespace printing {

// One pixel of the page preview in hundredths of a millimetre, across and down. Pen widths and
// corner sizes are given in preview pixels and drawn in hundredths on both targets.
struct PreviewPixel {
    double width_u = 1;
    double height_u = 1;
    int to_hundredths_x(double pixels) const {
        return static_cast<int>(std::lround(pixels * width_u));
    }
    int to_hundredths_y(double pixels) const {
        return static_cast<int>(std::lround(pixels * height_u));
    }
};

struct DrawAttributes {
    common::PenStyle pen = common::PenStyle::kSolid;
    int pen_width_pixels = 0; // 0: the thinnest line
    common::Colour pen_colour = common::kBlack;
    common::BrushStyle brush = common::BrushStyle::kSolid;
    common::Colour brush_colour = common::kWhite;
    common::Colour text_colour = common::kBlack;
    common::Colour text_background = common::kNoColour;
};

inline void set_draw_attributes(common::DrawTarget& target, const DrawAttributes& a,
                                const PreviewPixel& pixel) {
    common::DrawState& s = target.state();
    s.pen_style = a.pen;
    s.pen_width = pixel.to_hundredths_x(a.pen_width_pixels);
    s.pen_colour = a.pen_colour;
    s.brush_style = a.brush;
    s.brush_colour = a.brush_colour;
    s.text_colour = a.text_colour;
    s.text_background = a.text_background;
    s.font = common::Font{}; // "宋体", 9 points
}

} // namespace printing
