#pragma once

#include <QDialog>
#include <QPushButton>
#include <QRadioButton>

namespace generation {

// The answer of the separator window; at most one of the two is 1.
struct SeparatorChoice {
    int g_separate_by_space = 0;
    int g_separate_by_line = 0;
};

// Asks, modally, how saved codes are separated. The answer goes to the record it is given;
// closing the window other than by "确认(&O)" leaves the record as it was.
class SeparatorWindow : public QDialog {
    Q_OBJECT
public:
    explicit SeparatorWindow(SeparatorChoice& answer, QWidget* parent = nullptr);

    void on_separator_ok_clicked();
    void on_separator_cancel_clicked();

    QRadioButton* space_radio() { return space_radio_; }
    QRadioButton* line_radio() { return line_radio_; }
    QPushButton* ok_button() { return ok_button_; }
    QPushButton* cancel_button() { return cancel_button_; }

private:
    QWidget* form_;
    QRadioButton* space_radio_;  // "单选框1" "以空格分割"
    QRadioButton* line_radio_;   // "单选框2" "以换行分割"
    QPushButton* ok_button_;     // "按钮1" "确认(&O)"
    QPushButton* cancel_button_; // "按钮2" "取消(&C)"
    SeparatorChoice& answer_;
};

} // namespace generation
