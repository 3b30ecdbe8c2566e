/*
 * Finds a top-level window by object name; the first match in Qt's list wins.
 */
#include "common/open_windows.h"

#include <QApplication>

namespace common {

QWidget* find_open_window(const QString& object_name) {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == object_name)
            return window;
    return nullptr;
}

} // namespace common
