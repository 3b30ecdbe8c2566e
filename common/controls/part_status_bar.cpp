/*
 * Builds a row of sunken plain-text labels from a comma-separated width list and reaches them by
 * 0-based index. Each set_part_widths deletes the old labels and makes new ones, so earlier texts
 * and icons are lost; part checks the index and reports an internal failure for one out of range.
 */
#include "common/controls/part_status_bar.h"

#include "platform/internal_failure.h"

#include <QHBoxLayout>

namespace common {

PartStatusBar::PartStatusBar(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(2);
}

void PartStatusBar::set_part_widths(const QString& widths) {
    widths_ = widths;
    for (QLabel* label : parts_)
        delete label;
    parts_.clear();
    for (const QString& piece : widths.split(',', Qt::SkipEmptyParts)) {
        auto* label = new QLabel(this);
        label->setTextFormat(Qt::PlainText); // parts show codes and names as they are stored
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        // A piece that is not a number gives 0 from toInt, a zero width; a negative one such as -1
        // leaves the width unfixed.
        const int width = piece.trimmed().toInt();
        if (width >= 0)
            label->setFixedWidth(width);
        layout()->addWidget(label);
        parts_.push_back(label);
    }
}

QLabel* PartStatusBar::part(int index) const {
    if (index < 0 || index >= part_count())
        platform::internal_failure(platform::kIndexOutOfRange,
                                   "状态条没有第 " + std::to_string(index) + " 格");
    return parts_[static_cast<std::size_t>(index)];
}

QString PartStatusBar::part_text(int index) const {
    return part(index)->text();
}

void PartStatusBar::set_part_text(int index, const QString& text) {
    part(index)->setText(text);
}

void PartStatusBar::set_part_icon(int index, const QPixmap& icon) {
    part(index)->setPixmap(icon);
}

} // namespace common
