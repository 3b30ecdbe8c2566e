#pragma once

#include <QLabel>

namespace common {

// A label that reports a left-button press; the base of the transparent label and the
// picture box.
class ClickableLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClickableLabel(QWidget* parent = nullptr) : QLabel(parent) {}

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// A label drawn without a background of its own.
class TransparentLabel : public ClickableLabel {
    Q_OBJECT
public:
    explicit TransparentLabel(QWidget* parent = nullptr);
};

// A box that shows a picture.
class PictureBox : public ClickableLabel {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);
};

// A label holding a web address that it opens in the default browser.
class HyperlinkLabel : public ClickableLabel {
    Q_OBJECT
    Q_PROPERTY(QString address READ address WRITE set_address)
public:
    explicit HyperlinkLabel(QWidget* parent = nullptr);

    QString address() const { return address_; }
    void set_address(const QString& address) { address_ = address; }
    void open_address();

private:
    QString address_;
};

} // namespace common
