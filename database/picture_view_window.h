#pragma once

#include <QDialog>
#include <QImage>

namespace database {

// A product picture at its own size, shown modally with a title bar naming that size.
class PictureViewWindow : public QDialog {
    Q_OBJECT
public:
    explicit PictureViewWindow(QImage picture);

    // Sizes the window to the picture (frame included), titles it with the size read back
    // and centres it on the screen.
    void on_picture_view_window_created();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
    QWidget* form_;
};

} // namespace database
