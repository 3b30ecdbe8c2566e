#pragma once

#include "common/draw_target.h"

#include <string>

namespace installer {

// The header's title: a grey 0x606060 shadow with its left edge at canvas width - text width -
// 54 and top 36 pixels, then the text in RGB(45, 255, 45) one pixel left and above it.
// `hundredths_per_pixel` maps the header's pixels to the target's units.
void draw_title_text(common::DrawTarget& target, const std::string& text, int canvas_width,
                     double hundredths_per_pixel);

} // namespace installer
