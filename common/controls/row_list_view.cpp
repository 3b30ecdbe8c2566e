/*
 * Sets up a flat, single-selection tree view over its own RowListModel and sizes columns for their
 * texts. A delegate shows line breaks as ↵ so each cell stays on one line, and width_for_rows
 * measures those same one-line texts. Widths are what the style needs for the widest text, never
 * less than the width passed in; a run of 13 of the font's widest digit stands in for every short
 * digit code.
 */
#include "common/controls/row_list_view.h"

#include <QHeaderView>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>

#include <algorithm>

namespace common {
namespace {

// Each CR LF pair is replaced first, so it becomes one mark rather than two.
QString one_line(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("↵"));
    text.replace(QChar('\n'), QStringLiteral("↵"));
    text.replace(QChar('\r'), QStringLiteral("↵"));
    return text;
}

// Draws and measures a cell's text on one line; the model keeps it as it is.
class OneLineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant& value, const QLocale& locale) const override {
        return QStyledItemDelegate::displayText(one_line(value.toString()), locale);
    }
};

// Up to 13 digits: what every list's code column holds.
bool is_short_digit_text(std::string_view text) {
    // Empty text passes too, so empty cells are never measured.
    return text.size() <= 13 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

RowListView::RowListView(QWidget* parent) : QTreeView(parent), model_(new RowListModel(this)) {
    setModel(model_);
    setItemDelegate(new OneLineDelegate(this));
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

QChar RowListView::widest_digit() const {
    const QFontMetrics metrics(font());
    QChar widest = '0';
    // On a tie the lower digit is kept.
    for (QChar digit = '1'; digit <= '9'; digit = QChar(digit.unicode() + 1))
        if (metrics.horizontalAdvance(digit) > metrics.horizontalAdvance(widest))
            widest = digit;
    return widest;
}

int RowListView::width_for_text(int column, const QString& text) const {
    QStyleOptionViewItem option;
    option.initFrom(this);
    option.features = QStyleOptionViewItem::HasDisplay;
    // Column 0 of a checkable list also needs room for its check box.
    if (column == 0 && checkable()) {
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        option.checkState = Qt::Checked;
    }
    option.text = text;
    // Measuring through the style adds the item's padding and indicator to the text width.
    return style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).width();
}

int RowListView::width_for_code(int column, int written_width) const {
    return std::max(written_width, width_for_text(column, QString(13, widest_digit())));
}

// Only texts that are not short digit codes are measured: a long generated run needs none.
int RowListView::width_for_rows(int column, int written_width) const {
    const QFontMetrics metrics(font());
    // The search starts from the code width, so a column of short digit codes alone gets the same
    // width as width_for_code.
    QString widest(13, widest_digit());
    int widest_advance = metrics.horizontalAdvance(widest);
    for (int row = 0; row < row_count(); ++row) {
        // The raw bytes are tested before any UTF-8 conversion, so skipped codes cost no
        // conversion.
        if (is_short_digit_text(model_->cell(row, column)))
            continue;
        const QString text = one_line(cell_text(row, column));
        const int advance = metrics.horizontalAdvance(text);
        if (advance > widest_advance) {
            widest = text;
            widest_advance = advance;
        }
    }
    return std::max(written_width, width_for_text(column, widest));
}

QString RowListView::cell_text(int row, int column) const {
    const std::string_view text = model_->cell(row, column);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

int RowListView::current_row() const {
    const QModelIndex current = currentIndex();
    // A current index that is not selected, as after the selection is cleared, counts as no row:
    // -1.
    return current.isValid() && selectionModel()->isSelected(current) ? current.row() : -1;
}

void RowListView::set_current_row(int row) {
    // Only shown rows count; any other row clears the selection and leaves the current index.
    if (row < 0 || row >= model_->rowCount()) {
        selectionModel()->clear();
        return;
    }
    setCurrentIndex(model_->index(row, 0));
}

} // namespace common
