#pragma once

#include "database/database_context.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

namespace database {

class DatabaseWindow;

// Sorts the barcode database by one field. It belongs to the database window and closes
// with it, so no sort runs after that window is gone.
class SortWindow : public QWidget {
    Q_OBJECT
public:
    SortWindow(DatabaseContext& context, DatabaseWindow& owner);

    QComboBox* field_combo() { return field_combo_; }
    QRadioButton* ascending_radio() { return ascending_radio_; }
    QRadioButton* descending_radio() { return descending_radio_; }
    QPushButton* ok_button() { return ok_button_; }
    QPushButton* cancel_button() { return cancel_button_; }

    void on_sort_window_created();
    void on_sort_ok_clicked();
    void on_sort_cancel_clicked();

private:
    DatabaseContext& context_;
    DatabaseWindow& owner_;
    QWidget* form_;
    QComboBox* field_combo_;         // "组合框1"
    QRadioButton* ascending_radio_;  // "单选框1" "从小到大"
    QRadioButton* descending_radio_; // "单选框2" "从大到小"
    QPushButton* ok_button_;         // "按钮1" "确认(&E)"
    QPushButton* cancel_button_;     // "按钮2" "取消(&Q)"
};

} // namespace database
