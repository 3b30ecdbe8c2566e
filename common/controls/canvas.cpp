#include "common/controls/canvas.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <cmath>

namespace common {
namespace {
constexpr double kHundredthsPerInch = 2540.0;
constexpr double kInchesPerMetre = 39.37007874015748;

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

void Canvas::make_picture(QSize pixels) {
    target_.end();
    image_ = QImage(pixels.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image_.setDotsPerMeterX(static_cast<int>(std::lround(dpi_x_ * kInchesPerMetre)));
    image_.setDotsPerMeterY(static_cast<int>(std::lround(dpi_y_ * kInchesPerMetre)));
    image_.fill(Qt::white);
}

QSize Canvas::widget_pixels() const {
    return QSize(static_cast<int>(std::lround(width() * pixel_ratio_)),
                 static_cast<int>(std::lround(height() * pixel_ratio_)));
}

void Canvas::clear() {
    // A hidden widget gets no resize events, so the picture follows the widget's size here.
    if (image_.size() != widget_pixels().expandedTo(QSize(1, 1))) {
        make_picture(widget_pixels());
    } else {
        target_.end();
        image_.fill(Qt::white);
    }
    update();
}

void Canvas::set_picture_size(QSize pixels) {
    resize(static_cast<int>(std::lround(pixels.width() / pixel_ratio_)),
           static_cast<int>(std::lround(pixels.height() / pixel_ratio_)));
    if (image_.size() != pixels.expandedTo(QSize(1, 1)))
        make_picture(pixels);
    else
        clear();
}

const QImage& Canvas::picture() {
    target_.end();
    return image_;
}

void Canvas::copy_from(const QImage& source, const QRect& source_pixels) {
    target_.end();
    QPainter p(&image_);
    p.drawImage(QPoint(0, 0), source, source_pixels);
    p.end();
    update();
}

int Canvas::to_pixels_x(int hundredths) const {
    return static_cast<int>(std::lround(hundredths * dpi_x_ / kHundredthsPerInch));
}

int Canvas::to_pixels_y(int hundredths) const {
    return static_cast<int>(std::lround(hundredths * dpi_y_ / kHundredthsPerInch));
}

QRect Canvas::pixel_rect(int left, int top, int right, int bottom) const {
    return QRect(QPoint(to_pixels_x(left), to_pixels_y(top)),
                 QPoint(to_pixels_x(right) - 1, to_pixels_y(bottom) - 1));
}

int Canvas::client_width_hundredths() const {
    return static_cast<int>(std::lround(width() * pixel_ratio_ * kHundredthsPerInch / dpi_x_));
}

int Canvas::client_height_hundredths() const {
    return static_cast<int>(std::lround(height() * pixel_ratio_ * kHundredthsPerInch / dpi_y_));
}

void Canvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const QImage& shown = picture();
    p.drawImage(QRectF(QPointF(0, 0), QSizeF(shown.size()) / pixel_ratio_), shown);
}

void Canvas::resizeEvent(QResizeEvent*) {
    if (image_.size() != widget_pixels())
        make_picture(widget_pixels());
}

void Canvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        emit clicked();
}

} // namespace common
