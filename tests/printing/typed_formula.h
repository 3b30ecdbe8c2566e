#pragma once

#include "printing/formula_window.h"
#include "printing/report_settings_window.h"

#include <QTest>

#include <string>

// Typing into the report windows as the user does.

namespace printing {

// The visible formula window of the settings window with that object name, if any.
inline FormulaWindow* open_formula_window(ReportSettingsWindow& settings, const char* object_name) {
    for (FormulaWindow* window : settings.findChildren<FormulaWindow*>())
        if (window->objectName() == object_name && window->isVisible())
            return window;
    return nullptr;
}

// Types the text as key events; QTest types only ASCII characters by their keys.
inline void type_text(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(widget, static_cast<char>(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Opens "公式设置", types the name and the formula and clicks "确定"; the window is left open
// when the formula was refused.
inline FormulaWindow& type_formula(ReportSettingsWindow& settings, const std::string& name,
                                   const std::string& formula) {
    QTest::mouseClick(settings.controls().add_formula, Qt::LeftButton);
    FormulaWindow& window = *open_formula_window(settings, "FormulaAddWindow");
    type_text(window.name_edit(), QString::fromStdString(name));
    type_text(window.formula_edit(), QString::fromStdString(formula));
    QTest::mouseClick(window.ok_button(), Qt::LeftButton);
    return window;
}

} // namespace printing
