#pragma once

#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace printing {

// The page and copy numbers of a running print job, and its stop button; the user cannot
// close it otherwise. It opens centred over the window that runs the job.
class PrintProgressWindow : public QWidget {
    Q_OBJECT
public:
    explicit PrintProgressWindow(QWidget* owner);

    QLabel* copies_label() { return copies_label_; }
    QLabel* page_label() { return page_label_; }
    QPushButton* stop_button() { return stop_button_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* form_;
    QLabel* copies_label_;     // "份数标签"
    QLabel* page_label_;       // "页号标签"
    QPushButton* stop_button_; // "终止打印按钮" "终止打印(&P)"
};

} // namespace printing
