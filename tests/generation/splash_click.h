#pragma once

#include "generation/splash_window.h"

#include <QApplication>
#include <QTimer>

namespace generation {

// Closes the splash window by a click on its picture once its modal loop runs. The click is
// queued so that it arrives inside the loop, not while the window is being shown.
inline void click_splash_when_shown() {
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* splash = qobject_cast<SplashWindow*>(w))
                QMetaObject::invokeMethod(splash, &SplashWindow::on_splash_picture_clicked,
                                          Qt::QueuedConnection);
    });
}

} // namespace generation
