#pragma once

#include "common/controls/clickable_label.h"

#include <QDialog>
#include <QTimer>

namespace generation {

// Shown modally at start-up; closes itself after 4000 ms or at a click.
class SplashWindow : public QDialog {
    Q_OBJECT
public:
    explicit SplashWindow(QWidget* parent = nullptr);

    void on_splash_window_created();
    void on_splash_timer();
    void on_splash_window_clicked();
    void on_splash_picture_clicked();

    QTimer& timer() { return timer_; } // "时钟1"

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QWidget* form_;
    common::PictureBox* picture_;      // "图片框1"
    common::TransparentLabel* notice_; // "版权文字"
    QTimer timer_;
};

} // namespace generation
