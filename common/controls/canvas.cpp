#include "common/controls/canvas.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <climits>
#include <cmath>

namespace common {
namespace {
constexpr double kInchesPerMetre = 39.37007874015748;

// A picture of part of another one's pixels, which stay shared, and kept, as long as it is; the
// part is copied only when one of the two is drawn on.
QImage part_of(const QImage& source, const QRect& part) {
    auto* kept = new QImage(source);
    QImage view(
        kept->constScanLine(part.top()) + part.left() * sizeof(QRgb), part.width(), part.height(),
        kept->bytesPerLine(), kept->format(), [](void* kept) { delete static_cast<QImage*>(kept); },
        kept);
    view.setDevicePixelRatio(kept->devicePixelRatio());
    return view;
}

QScreen* screen() {
    return QGuiApplication::primaryScreen();
}

// Device pixels per logical pixel: 2 on a screen scaled to 200 %.
double screen_pixel_ratio() {
    return screen() ? screen()->devicePixelRatio() : 1.0;
}

// The screen's resolution in device pixels, where the pictures are drawn.
double screen_dpi() {
    return (screen() ? screen()->logicalDotsPerInch() : 96.0) * screen_pixel_ratio();
}
} // namespace

Canvas::Canvas(QWidget* parent)
    : QWidget(parent), pixel_ratio_(screen_pixel_ratio()), dpi_x_(screen_dpi()),
      dpi_y_(screen_dpi()), target_(image_) {
    make_picture(QSize(1, 1));
}

void Canvas::give_resolution(QImage& picture) const {
    picture.setDotsPerMeterX(static_cast<int>(std::lround(dpi_x_ * kInchesPerMetre)));
    picture.setDotsPerMeterY(static_cast<int>(std::lround(dpi_y_ * kInchesPerMetre)));
}

QImage Canvas::white_picture(QSize pixels) const {
    QImage picture(pixels.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    give_resolution(picture);
    picture.fill(Qt::white);
    return picture;
}

void Canvas::make_picture(QSize pixels) {
    target_.end();
    image_ = white_picture(pixels);
    target_.forget_drawn_area();
    copied_in_ = false;
}

QSize Canvas::client_pixels() const {
    return QSize(static_cast<int>(std::lround(width() * pixel_ratio_)),
                 static_cast<int>(std::lround(height() * pixel_ratio_)));
}

void Canvas::blank_picture(QSize pixels) {
    target_.end();
    pixels = pixels.expandedTo(QSize(1, 1));
    if (image_.size() == pixels && image_.isDetached() && !copied_in_) {
        whiten_drawn_area();
    } else {
        // A picture shared with another canvas, or copied in to be replaced again, is let go
        // rather than painted over; a kept white picture of the size takes its place.
        if (blank_.size() != pixels)
            blank_ = white_picture(pixels);
        image_ = blank_;
    }
    target_.forget_drawn_area();
    copied_in_ = false;
    update();
}

// Only what was drawn since the picture was white is made white again, when that is known: the
// bounds of the drawing, or its rectangles one by one when they are scattered. Small marks (the
// frame's corner marks) are made white on their own, so they do not widen the bounds.
void Canvas::whiten_drawn_area() {
    const std::vector<QRect>* drawn = target_.drawn_area();
    if (!drawn) {
        image_.fill(Qt::white);
        return;
    }
    constexpr qint64 kSmallMark = 32; // pixels
    const auto pixels_of = [](const QRect& r) {
        return static_cast<qint64>(r.width()) * r.height();
    };
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    qint64 area = 0;
    for (const QRect& r : *drawn) {
        if (pixels_of(r) <= kSmallMark)
            continue;
        left = std::min(left, r.left());
        top = std::min(top, r.top());
        right = std::max(right, r.right());
        bottom = std::max(bottom, r.bottom());
        area += pixels_of(r);
    }
    const QRect bounds = area > 0 ? QRect(QPoint(left, top), QPoint(right, bottom)) : QRect();
    const bool scattered = 2 * area < pixels_of(bounds);
    uchar* const bits = image_.bits();
    const qsizetype row_bytes = image_.bytesPerLine();
    const auto whiten = [bits, row_bytes](const QRect& r) {
        uchar* row = bits + r.top() * row_bytes + r.left() * qsizetype(sizeof(QRgb));
        for (int y = r.top(); y <= r.bottom(); ++y, row += row_bytes)
            std::fill_n(reinterpret_cast<QRgb*>(row), r.width(), QRgb(0xFFFFFFFF));
    };
    for (const QRect& r : *drawn)
        if (scattered || pixels_of(r) <= kSmallMark)
            whiten(r);
    if (!scattered && !bounds.isEmpty())
        whiten(bounds);
}

// A hidden widget gets no resize events, so the picture follows the widget's size here.
void Canvas::clear() {
    blank_picture(client_pixels());
}

void Canvas::set_picture_size(QSize pixels) {
    const QSize widget_size(static_cast<int>(std::lround(pixels.width() / pixel_ratio_)),
                            static_cast<int>(std::lround(pixels.height() / pixel_ratio_)));
    if (widget_size != size())
        resize(widget_size);
    blank_picture(pixels);
}

const QImage& Canvas::picture() {
    target_.end();
    return image_;
}

void Canvas::copy_from(const QImage& source, const QRect& source_pixels) {
    target_.end();
    if (source_pixels == source.rect() && source.size() == image_.size() &&
        source.format() == image_.format()) {
        image_ = source; // shared until one of the two is drawn on again
    } else if (source.rect().contains(source_pixels) && source_pixels.size() == image_.size() &&
               source.format() == image_.format()) {
        image_ = part_of(source, source_pixels);
        give_resolution(image_);
    } else {
        QPainter p(&image_);
        p.drawImage(QPoint(0, 0), source, source_pixels);
    }
    copied_in_ = true;
    update();
}

int Canvas::to_pixels_x(int hundredths) const {
    return static_cast<int>(std::lround(hundredths_to_pixels(hundredths, dpi_x_)));
}

int Canvas::to_pixels_y(int hundredths) const {
    return static_cast<int>(std::lround(hundredths_to_pixels(hundredths, dpi_y_)));
}

QRect Canvas::pixel_rect(int left, int top, int right, int bottom) const {
    return QRect(QPoint(to_pixels_x(left), to_pixels_y(top)),
                 QPoint(to_pixels_x(right) - 1, to_pixels_y(bottom) - 1));
}

int Canvas::client_width_hundredths() const {
    return static_cast<int>(std::lround(pixels_to_hundredths(width() * pixel_ratio_, dpi_x_)));
}

int Canvas::client_height_hundredths() const {
    return static_cast<int>(std::lround(pixels_to_hundredths(height() * pixel_ratio_, dpi_y_)));
}

void Canvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const QImage& shown = picture();
    p.drawImage(QRectF(QPointF(0, 0), QSizeF(shown.size()) / pixel_ratio_), shown);
}

void Canvas::resizeEvent(QResizeEvent*) {
    // A picture sized in pixels on a scaled screen may be a pixel off the widget's size.
    const QSize picture_in_widget_units(
        static_cast<int>(std::lround(image_.width() / pixel_ratio_)),
        static_cast<int>(std::lround(image_.height() / pixel_ratio_)));
    if (picture_in_widget_units != size())
        make_picture(client_pixels());
}

void Canvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        emit clicked();
}

} // namespace common
