/*
 * Works out where the preview picture sits for each zoom mode and how far the scroll bars reach.
 * It is pure geometry; the window applies the result.
 */
#include "printing/preview_zoom.h"

#include <algorithm>
#include <cmath>

namespace printing {
namespace {

QSize fitted(QSize picture, QSize area) {
    if (picture.width() <= area.width() && picture.height() <= area.height())
        return picture;
    // Shrinks in proportion only when either side is too large; a picture that fits is never
    // enlarged.
    return picture.scaled(area, Qt::KeepAspectRatio);
}

double factor_of(int mode) {
    switch (mode) {
    case kOneAndHalf:
        return 1.5;
    case kDouble:
        return 2;
    default:
        // Actual size and any unknown mode use factor 1.
        return 1;
    }
}

} // namespace

ZoomGeometry zoom_geometry(const ZoomInput& in) {
    ZoomGeometry g;
    if (in.picture.isEmpty()) {
        // With no picture, the holder fills the area, shown keeps its default and scrolling is
        // off.
        g.holder = QRect(QPoint(0, 0), in.area);
        g.scroll = false;
        return g;
    }
    if (in.mode == kFitCentred) {
        g.holder = QRect(QPoint(0, 0), in.area);
        g.shown = fitted(in.picture, in.area);
        g.scroll = false;
        return g;
    }
    const double factor = factor_of(in.mode);
    const double w = in.picture.width() * factor;
    const double h = in.picture.height() * factor;
    // Clamped at 0, so a picture wider than the area starts at the left edge and scrolls. For
    // example, 900 wide in an 800 area gives 0.
    const int offset_x = std::max(0, static_cast<int>((in.area.width() - w) / 2));
    const int offset_y = std::max(0, static_cast<int>((in.area.height() - h) / 2));
    g.shown = QSize(static_cast<int>(w), static_cast<int>(h));
    g.holder = QRect(QPoint(offset_x, offset_y), g.shown);
    // The maximum is the picture height less the bar's length plus its thickness. For example,
    // 900, 500 and 20 give 420.
    g.vscroll_maximum = std::max(0, static_cast<int>(h - in.vscroll.height() + in.vscroll.width()));
    g.hscroll_maximum = std::max(0, static_cast<int>(w - in.hscroll.width() + in.hscroll.height()));
    return g;
}

int picture_pixels_per_shown_pixel(QSize picture, QSize area) {
    const QSize shown = fitted(picture, area);
    if (shown.isEmpty())
        return 1;
    // For example, a 2000 × 1000 picture fitted into 500 × 500 shows as 500 × 250. That gives
    // ratio 4 both ways, so 4.
    const double across = static_cast<double>(picture.width()) / shown.width();
    const double down = static_cast<double>(picture.height()) / shown.height();
    return std::max(1, static_cast<int>(std::ceil(std::max(across, down))));
}

} // namespace printing
