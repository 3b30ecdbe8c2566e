/*
 * Gives the labels their behaviour: a left-button press emits clicked, and HyperlinkLabel connects
 * that signal to open_address, which hands a non-empty address to the platform desktop.
 */
#include "common/controls/clickable_label.h"

#include "platform/desktop.h"

#include <QMouseEvent>

namespace common {

void ClickableLabel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        emit clicked();
    // The press still reaches QLabel, so its own press handling runs as well.
    QLabel::mousePressEvent(event);
}

TransparentLabel::TransparentLabel(QWidget* parent) : ClickableLabel(parent) {
    setAutoFillBackground(false);
}

PictureBox::PictureBox(QWidget* parent) : ClickableLabel(parent) {
    setAlignment(Qt::AlignCenter);
}

HyperlinkLabel::HyperlinkLabel(QWidget* parent) : ClickableLabel(parent) {
    setCursor(Qt::PointingHandCursor);
    connect(this, &ClickableLabel::clicked, this, &HyperlinkLabel::open_address);
}

void HyperlinkLabel::open_address() {
    if (!address_.isEmpty())
        platform::desktop().open_url(address_.toStdString());
}

} // namespace common
