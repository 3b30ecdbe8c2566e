/*
 * Shows one picture in a fixed-size modal dialog. It paints the picture itself instead of using
 * the loaded form. The created handler must be called before exec() so that the size, title and
 * position are set.
 */
#include "database/picture_view_window.h"

#include "common/form_loader.h"

#include <QPainter>
#include <QScreen>

namespace database {

PictureViewWindow::PictureViewWindow(QImage picture)
    : QDialog(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), picture_(std::move(picture)),
      form_(common::load_form("picture_view_window", this)) {
    setObjectName("PictureViewWindow");
    setModal(true);
    // The canvas of the definition only measured the picture; the window draws it itself.
    form_->hide();
}

void PictureViewWindow::on_picture_view_window_created() {
    // The frame's size is the outer frame geometry minus the client size.
    const QSize frame = frameGeometry().size() - size();
    // Example: a 800x600 picture and a 16x39 frame give a 784x561 client area, so the outer window
    // is 800x600 and the title reads those numbers.
    setFixedSize(picture_.size() - frame);
    const QSize outer = size() + frame;
    setWindowTitle(QString("宽度：%1 高度：%2").arg(outer.width()).arg(outer.height()));
    const QRect screen = this->screen()->geometry();
    // Integer halves of the free screen space place the outer frame in the middle.
    move((screen.width() - outer.width()) / 2, (screen.height() - outer.height()) / 2);
}

void PictureViewWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, picture_);
}

} // namespace database
