#pragma once

#include "printing/formula_evaluator.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

// "公式设置" and "修改公式设置": one form for adding a formula column and for changing one.
// Both are modal over the settings window.

namespace printing {

class ReportSettingsWindow;

enum class FormulaWindowMode { kAdd, kEdit };

class FormulaWindow : public QWidget {
    Q_OBJECT
public:
    FormulaWindow(ReportSettingsWindow& settings, FormulaWindowMode mode);

    QLineEdit* name_edit() { return name_edit_; }
    QComboBox* column_list() { return column_list_; }
    QLineEdit* formula_edit() { return formula_edit_; }
    QPushButton* ok_button() { return ok_; }

    // True when the window stays open (the edit window closes at once without a selected row).
    bool on_formula_window_created();
    void on_formula_column_selected(int index);
    void on_formula_ok_clicked();
    void on_formula_cancel_clicked() { close(); }

private:
    bool check_entry();
    bool formula_passes_test();
    void add_column();
    void change_column();

    ReportSettingsWindow& settings_;
    FormulaWindowMode mode_;
    QWidget* form_;
    QLineEdit* name_edit_;     // "新列名编辑框"
    QComboBox* column_list_;   // "列内容"
    QLineEdit* formula_edit_;  // "公式编辑框"
    QPushButton* ok_;          // "确定"
    QPushButton* cancel_;      // "取消"
    std::string editing_name_; // g_editing_column_name
    int editing_row_ = -1;
};

} // namespace printing
