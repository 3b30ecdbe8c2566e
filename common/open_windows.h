#pragma once

#include <QString>
#include <QWidget>

namespace common {

// The top-level window with this object name ("DatabaseWindow", "QueryWindow", ...), or null
// when none exists. Windows that others test for set their class name as object name.
QWidget* find_open_window(const QString& object_name);

} // namespace common
