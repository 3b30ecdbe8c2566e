#include "common/controls/row_list_view.h"

#include <QHeaderView>
#include <QStyleOptionViewItem>

#include <algorithm>

namespace common {

RowListView::RowListView(QWidget* parent) : QTreeView(parent), model_(new RowListModel(this)) {
    setModel(model_);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    // Every row has the height of the first: the view need not measure each row.
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
}

void RowListView::set_column_titles(const QStringList& titles) {
    model_->set_column_titles(titles);
}

int RowListView::column_width(int column) const {
    return header()->sectionSize(column);
}

int RowListView::width_for_code(int column, int written_width) const {
    const QFontMetrics metrics(font());
    QChar widest = '0';
    for (QChar digit = '1'; digit <= '9'; digit = QChar(digit.unicode() + 1))
        if (metrics.horizontalAdvance(digit) > metrics.horizontalAdvance(widest))
            widest = digit;
    QStyleOptionViewItem option;
    option.initFrom(this);
    option.features = QStyleOptionViewItem::HasDisplay;
    if (column == 0 && checkable()) {
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        option.checkState = Qt::Checked;
    }
    option.text = QString(13, widest);
    const QSize needed = style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this);
    return std::max(written_width, needed.width());
}

QString RowListView::cell_text(int row, int column) const {
    const std::string_view text = model_->cell(row, column);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

int RowListView::current_row() const {
    const QModelIndex current = currentIndex();
    return current.isValid() && selectionModel()->isSelected(current) ? current.row() : -1;
}

void RowListView::set_current_row(int row) {
    if (row < 0 || row >= model_->rowCount()) {
        selectionModel()->clear();
        return;
    }
    setCurrentIndex(model_->index(row, 0));
}

} // namespace common
