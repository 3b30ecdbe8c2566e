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

double screen_dpi() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInch() : 96.0;
}
} // namespace

Canvas::Canvas(QWidget* parent)
    : QWidget(parent), dpi_x_(screen_dpi()), dpi_y_(screen_dpi()), target_(image_) {
    make_picture(QSize(1, 1));
}

void Canvas::make_picture(QSize pixels) {
    target_.end();
    image_ = QImage(pixels.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image_.setDotsPerMeterX(static_cast<int>(std::lround(dpi_x_ * kInchesPerMetre)));
    image_.setDotsPerMeterY(static_cast<int>(std::lround(dpi_y_ * kInchesPerMetre)));
    image_.fill(Qt::white);
}

void Canvas::clear() {
    target_.end();
    image_.fill(Qt::white);
    update();
}

void Canvas::set_picture_size(QSize pixels) {
    resize(pixels);
    if (image_.size() != pixels)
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

int Canvas::client_width_hundredths() const {
    return static_cast<int>(std::lround(width() * kHundredthsPerInch / dpi_x_));
}

int Canvas::client_height_hundredths() const {
    return static_cast<int>(std::lround(height() * kHundredthsPerInch / dpi_y_));
}

void Canvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.drawImage(QPoint(0, 0), picture());
}

void Canvas::resizeEvent(QResizeEvent*) {
    if (image_.size() != size())
        make_picture(size());
}

void Canvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        emit clicked();
}

} // namespace common
