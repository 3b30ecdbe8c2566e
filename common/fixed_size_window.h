#pragma once

#include <QSize>

class QWidget;

namespace common {

// Gives a window the fixed size of its form. A window that cannot change its size offers no
// maximise button; the other buttons of its frame stay as its kind has them.
void fix_window_size(QWidget& window, QSize size);

} // namespace common
