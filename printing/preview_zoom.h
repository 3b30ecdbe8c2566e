#pragma once

#include <QRect>
#include <QSize>

// Where the zoomed page picture sits in the preview area, and how far the scroll bars reach.

namespace printing {

enum ZoomMode { kFitCentred = 1, kActualSize = 2, kOneAndHalf = 3, kDouble = 4 };

struct ZoomGeometry {
    QRect holder;       // the picture holder in the preview area
    QSize shown;        // the picture's size inside it
    bool scroll = true; // the scroll bars are enabled
    int hscroll_maximum = 0;
    int vscroll_maximum = 0;
};

struct ZoomInput {
    int mode = kFitCentred;
    QSize picture;
    QSize area;
    QSize hscroll; // the scroll bars' sizes
    QSize vscroll;
};

// Fit: the holder fills the area and shows the picture centred, shrunk in proportion when it
// is larger, never enlarged. The other zooms scale the picture and centre it where it fits.
ZoomGeometry zoom_geometry(const ZoomInput& in);

// How many pixels of the picture one pixel of the area shows at most, over all zooms: more
// than 1 only when the fitted picture is reduced.
int picture_pixels_per_shown_pixel(QSize picture, QSize area);

} // namespace printing
