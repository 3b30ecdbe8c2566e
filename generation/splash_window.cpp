/*
 * A splash dialog built from its stored form. The constructor shows the stored splash picture,
 * wires the timer and the picture's click, then sets the program-wide message title, appends the
 * version to the notice and starts a one-shot timer. Because of that title, globals() must already
 * exist when the window is made. The timer running out, a click on the picture or a left click on
 * the window all end the dialog with result 0 through on_splash_timer.
 */
#include "generation/splash_window.h"

#include "common/form_loader.h"
#include "generation/program_globals.h"
#include "resources/stored_files.h"

#include <QMouseEvent>

namespace generation {
namespace {
// Appended after whatever text the notice label already carries.
constexpr const char* kVersion = "6.0";
constexpr int kSplashMilliseconds = 4000;
} // namespace

SplashWindow::SplashWindow(QWidget* parent)
    : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint),
      form_(common::load_form("splash_window", this)),
      picture_(common::find_control<common::PictureBox>(form_, "图片框1")),
      notice_(common::find_control<common::TransparentLabel>(form_, "版权文字")) {
    setObjectName("SplashWindow");
    setFixedSize(form_->size());
    picture_->setPixmap(resources::splash_picture());
    timer_.setObjectName("时钟1");
    connect(&timer_, &QTimer::timeout, this, &SplashWindow::on_splash_timer);
    connect(picture_, &common::ClickableLabel::clicked, this,
            &SplashWindow::on_splash_picture_clicked);
    on_splash_window_created();
}

void SplashWindow::on_splash_window_created() {
    globals().g_message_title = "Zorvik:";
    notice_->setText(notice_->text() + kVersion);
    timer_.setSingleShot(true);
    // A coarse timer may fire up to a twentieth of its period early.
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.start(kSplashMilliseconds);
}

void SplashWindow::on_splash_timer() {
    // Stopped here, so a click that ends the splash early leaves no pending timeout behind.
    timer_.stop();
    done(0);
}

void SplashWindow::on_splash_window_clicked() {
    on_splash_timer();
}

void SplashWindow::on_splash_picture_clicked() {
    on_splash_timer();
}

void SplashWindow::mousePressEvent(QMouseEvent* event) {
    // Only the left button closes the splash; other buttons are ignored.
    if (event->button() == Qt::LeftButton)
        on_splash_window_clicked();
}

} // namespace generation
