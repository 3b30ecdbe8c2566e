/*
 * Pure helpers for the installer's background look: colour conversion from 0x00BBGGRR values, a
 * linear gradient of up to three colours, the banner's place in a 3 x 3 grid, and the style
 * sheets. draw_gradient keeps the colours that are not the 0xFF000000 marker. It measures each
 * pixel's distance t from the mode's start edge or corner and splits the mode's length into equal
 * segments between consecutive colours. Pixels past the last segment take the last colour.
 */
#include "installer/background_look.h"

#include <QApplication>

#include <algorithm>
#include <vector>

namespace installer {
namespace {

// A colour equal to this marker is left out of the gradient's stops.
constexpr std::uint32_t kNoColour = 0xFF000000;

struct Rgb {
    int r, g, b;
};

// Red sits in the low byte: 0x00336699 gives r 0x99, g 0x66, b 0x33.
Rgb rgb_of(std::uint32_t c) {
    return {static_cast<int>(c & 0xFF), static_cast<int>(c >> 8 & 0xFF),
            static_cast<int>(c >> 16 & 0xFF)};
}

// Distance t of a pixel from the start edge or corner of the mode.
int position_in_mode(int mode, int x, int y, int w, int h) {
    // Edge distances run from 0 at that edge to w-1 or h-1 at the opposite one; the diagonal modes
    // add two of them.
    const int from_left = x, from_right = w - 1 - x, from_top = y, from_bottom = h - 1 - y;
    switch (mode) {
    case 1:
        return from_top;
    case 2:
        return from_left;
    case 3:
        return from_left + from_top;
    case 4:
        return from_right + from_top;
    case 5:
        return from_bottom;
    case 6:
        return from_right;
    case 7:
        return from_right + from_bottom;
    default:
        return from_left + from_bottom;
    }
}

// Diagonal modes span 2 * min(w, h), which is shorter than the true corner-to-corner sum when w
// and h differ. For 100 x 40, the length is 80 while t reaches 138, so the far part takes the last
// colour.
int length_of_mode(int mode, int w, int h) {
    if (mode == 1 || mode == 5)
        return h;
    if (mode == 2 || mode == 6)
        return w;
    return 2 * std::min(w, h);
}

} // namespace

// Examples: -1 gives 0 (no gradient), 7 gives 8, and INT32_MAX gives 8.
int label_gradient_mode(std::int32_t gradient_mode) {
    // Widened first: the largest stored number has no successor in 32 bits.
    return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{gradient_mode} + 1, 0, 8));
}

QImage draw_gradient(int mode, const GradientColours& colours, QSize size) {
    mode = std::clamp(mode, 0, 8);
    std::vector<Rgb> stops;
    for (const std::uint32_t c : {colours.colour_1, colours.colour_2, colours.colour_3})
        if (c != kNoColour)
            stops.push_back(rgb_of(c));
    // A null image for mode 0, for fewer than two usable colours, or for an empty size.
    if (mode == 0 || stops.size() < 2 || size.isEmpty())
        return {};
    const int w = size.width(), h = size.height();
    // Mode 2 at width 300 with three stops gives segments of 150 pixels: t 0..149 blend the first
    // two colours, and t 150..299 the last two.
    const int segment = length_of_mode(mode, w, h) / static_cast<int>(stops.size() - 1);
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int t = position_in_mode(mode, x, y, w, h);
            const std::size_t k =
                segment > 0 ? static_cast<std::size_t>(t / segment) : stops.size();
            if (k + 1 >= stops.size()) {
                const Rgb& last = stops.back();
                line[x] = qRgb(last.r, last.g, last.b);
                continue;
            }
            const Rgb& a = stops[k];
            const Rgb& b = stops[k + 1];
            // The blend is linear inside the segment: at t 75 with segment 150, red going from 0
            // to 200 gives 0 + 200 * 75 / 150 = 100.
            const int covered = t - static_cast<int>(k) * segment;
            const auto mix = [&](int from, int to) {
                return from + (to - from) * covered / segment;
            };
            line[x] = qRgb(mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b));
        }
    }
    return image;
}

QPoint banner_place(int position, QSize client, QSize banner) {
    // Positions count row by row: 5 is column 2, row 1, that is right-aligned and centred
    // vertically.
    const int column = position % 3, row = position / 3;
    int x = client.width() - banner.width();
    // Any position above 8 goes to the bottom-right corner, as 8 does.
    if (position > 8)
        return {x, client.height() - banner.height()};
    if (column == 0)
        x = 0;
    else if (column == 1)
        x = (client.width() - banner.width()) / 2;
    int y = client.height() - banner.height();
    if (row == 0)
        y = 0;
    else if (row == 1)
        y = (client.height() - banner.height()) / 2;
    return {x, y};
}

QString control_style_sheet(int scheme) {
    switch (scheme) {
    case 1:
        return "QWidget { background-color: #eaf2fb; color: #10325a; }"
               "QPushButton { background-color: #c9dcf2; border: 1px solid #5b86b8; padding: 3px; }"
               "QLineEdit, QPlainTextEdit { background-color: #ffffff; }"
               "QWidget:disabled { color: #8a9bb0; }"
               "QPushButton:disabled { background-color: #e3e9f0; border-color: #aab8c8; }";
    case 2:
        return "QWidget { background-color: #f3efe4; color: #3b2f14; }"
               "QPushButton { background-color: #e2d6b5; border: 1px solid #9a8348; padding: 3px; }"
               "QLineEdit, QPlainTextEdit { background-color: #fffdf6; }"
               "QWidget:disabled { color: #a09478; }"
               "QPushButton:disabled { background-color: #ece6d6; border-color: #c4b68f; }";
    case 3:
        return "QWidget { background-color: #2f3437; color: #e8e8e8; }"
               "QPushButton { background-color: #4a5257; border: 1px solid #8a949a; padding: 3px; }"
               "QLineEdit, QPlainTextEdit { background-color: #3c4245; }"
               "QWidget:disabled { color: #7d8387; }"
               "QPushButton:disabled { background-color: #394044; border-color: #5a6368; }";
    default:
        return {};
    }
}

void apply_control_style(int scheme) {
    // Set on the whole application; the empty sheet of an unknown scheme turns styling off.
    qApp->setStyleSheet(control_style_sheet(scheme));
}

} // namespace installer
