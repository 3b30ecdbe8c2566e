#pragma once

#include "platform/internal_failure.h"

#include <QString>
#include <QWidget>

// Loads the window definitions kept as forms in the program's resources.

namespace common {

// Builds the form ":/forms/<name>.ui" inside `parent`; a form that cannot be loaded is an
// internal consistency failure.
QWidget* load_form(const QString& name, QWidget* parent);

// The control of that name and kind below `root`; a missing control is an internal
// consistency failure.
template <typename Control> Control* find_control(QWidget* root, const char* name) {
    auto* control = root->findChild<Control*>(QString::fromUtf8(name));
    if (control == nullptr)
        platform::internal_failure(platform::kMissingControl,
                                   std::string("窗口缺少控件 \"") + name + "\"");
    return control;
}

} // namespace common
