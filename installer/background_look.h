#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>

#include <cstdint>

// The background window's look as pure functions: the gradient of its label, the banner's
// place and the control style schemes.

namespace installer {

struct GradientColours {
    std::uint32_t colour_1 = 0; // 0x00BBGGRR; 0xFF000000 is left out
    std::uint32_t colour_2 = 0;
    std::uint32_t colour_3 = 0;
};

// Mode 0..8 (others limited to it): 0 none, 1 top to bottom, 2 left to right, 3 top-left to
// bottom-right, 4 top-right to bottom-left, 5 bottom to top, 6 right to left, 7 bottom-right
// to top-left, 8 bottom-left to top-right. A null image when nothing is to be drawn (mode 0
// or fewer than two colours).
QImage draw_gradient(int mode, const GradientColours& colours, QSize size);

// The label's mode for the package's 0-based `gradient_mode`: one more, limited to 0..8.
int label_gradient_mode(std::int32_t gradient_mode);

// Top-left corner of the banner in the 3 x 3 grid; above 8 counts as 8.
QPoint banner_place(int position, QSize client, QSize banner);

// The style sheet of scheme 1, 2 or 3; empty for any other number.
QString control_style_sheet(int scheme);
// Applies the scheme to every window made afterwards, or switches styling off.
void apply_control_style(int scheme);

} // namespace installer
