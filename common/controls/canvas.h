#pragma once

#include "common/painter_target.h"

#include <QImage>
#include <QWidget>

namespace common {

// A drawing area in hundredths of a millimetre on a white picture, at screen resolution: on a
// scaled screen the picture has the screen's device pixels. Drawing goes to the picture; the
// widget shows it.
class Canvas : public QWidget {
    Q_OBJECT
public:
    explicit Canvas(QWidget* parent = nullptr);

    DrawTarget& target() { return target_; }
    // Fills the picture with white and shows it.
    void clear();
    // Gives the picture (and the widget) a new size in picture pixels; the content is cleared.
    void set_picture_size(QSize pixels);
    // The picture as drawn so far.
    const QImage& picture();
    // Puts part of another picture at the top-left corner of this one.
    void copy_from(const QImage& source, const QRect& source_pixels);

    double dpi_x() const { return dpi_x_; }
    double dpi_y() const { return dpi_y_; }
    int to_pixels_x(int hundredths) const;
    int to_pixels_y(int hundredths) const;
    // The pixels a rectangle in hundredths of a millimetre covers, its edges rounded as the
    // drawing target rounds them.
    QRect pixel_rect(int left, int top, int right, int bottom) const;
    // The client size in picture pixels, and in hundredths of a millimetre.
    QSize client_pixels() const;
    int client_width_hundredths() const;
    int client_height_hundredths() const;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void give_resolution(QImage& picture) const;
    QImage white_picture(QSize pixels) const;
    void make_picture(QSize pixels);
    void blank_picture(QSize pixels);
    void whiten_drawn_area();

    double pixel_ratio_;
    double dpi_x_;
    double dpi_y_;
    QImage image_;
    QImage blank_;           // a white picture, shared by image_ while nothing is drawn
    bool copied_in_ = false; // image_ holds a copy of another picture, not drawing on white
    ImageTarget target_;
};

} // namespace common
