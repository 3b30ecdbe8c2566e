/*
 * Fixes a widget's size and, on a framed top-level window, hides the maximise button while keeping
 * the other buttons.
 */
#include "common/fixed_size_window.h"

#include <QWidget>

namespace common {

void fix_window_size(QWidget& window, QSize size) {
    window.setFixedSize(size);
    // A child inside another widget has no frame to change.
    if (window.parentWidget() != nullptr && !window.isWindow())
        return;
    Qt::WindowFlags flags = window.windowFlags();
    if (flags & Qt::FramelessWindowHint)
        return;
    if ((flags & Qt::WindowType_Mask) == Qt::Widget)
        flags |= Qt::Window;
    // Without this hint the frame shows every button of the window's kind.
    if (!(flags & Qt::CustomizeWindowHint)) {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint;
        // Only plain windows get a minimise button; dialogs do not.
        if ((flags & Qt::WindowType_Mask) == Qt::Window)
            flags |= Qt::WindowMinimizeButtonHint;
    }
    window.setWindowFlags(flags & ~Qt::WindowMaximizeButtonHint);
}

} // namespace common
