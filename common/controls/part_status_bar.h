#pragma once

#include <QFrame>
#include <QLabel>
#include <QString>
#include <vector>

namespace common {

// A status bar of fixed-width parts, 0-based from the left; a width of -1 takes the rest.
class PartStatusBar : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QString partWidths READ part_widths WRITE set_part_widths)
public:
    explicit PartStatusBar(QWidget* parent = nullptr);

    QString part_widths() const { return widths_; }
    // Comma-separated pixel widths, for example "24,337,24,-1".
    void set_part_widths(const QString& widths);

    int part_count() const { return static_cast<int>(parts_.size()); }
    QString part_text(int index) const;
    void set_part_text(int index, const QString& text);
    void set_part_icon(int index, const QPixmap& icon);

private:
    QLabel* part(int index) const;

    QString widths_;
    std::vector<QLabel*> parts_;
};

} // namespace common
