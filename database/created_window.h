#pragma once

#include <QPointer>
#include <QWidget>

namespace database {

// Runs the created handler of a new window; a window that did not show itself (its handler
// refused to open) is deleted, and the answer is null.
template <typename Window, typename Created>
Window* keep_if_shown(Window* created_window, Created on_created) {
    QPointer<Window> window = created_window;
    (window->*on_created)();
    if (window && window->isHidden()) {
        delete window.data();
        return nullptr;
    }
    return window.data();
}

} // namespace database
