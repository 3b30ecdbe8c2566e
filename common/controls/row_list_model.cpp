/*
 * Wraps CompactRows and a parallel vector of check states as a table model; shown_ counts the
 * leading rows the views know of. Rows past shown_ are stored but hidden until show_held_rows
 * announces them in one insertion, so only changes to rows below shown_ emit signals. Holds nest
 * by count.
 */
#include "common/controls/row_list_model.h"

#include <algorithm>

namespace common {

RowListModel::RowListModel(QObject* parent) : QAbstractTableModel(parent) {}

// Changing the columns empties the list.
void RowListModel::set_column_titles(const QStringList& titles) {
    beginResetModel();
    titles_ = titles;
    // CompactRows fixes its column count when made, so the store is made anew.
    rows_ = CompactRows(static_cast<int>(titles.size()));
    std::vector<bool>().swap(checked_);
    shown_ = 0;
    endResetModel();
}

bool RowListModel::is_checked(int row) const {
    return row >= 0 && row < row_count() && checked_[static_cast<std::size_t>(row)];
}

void RowListModel::set_checked(int row, bool checked) {
    if (row < 0 || row >= row_count())
        return;
    checked_[static_cast<std::size_t>(row)] = checked;
    // A held row is not reported; it shows later with its current state.
    if (row < shown_)
        emit dataChanged(index(row, 0), index(row, 0), {Qt::CheckStateRole});
}

void RowListModel::append(std::span<const std::string_view> cells, bool checked) {
    rows_.append(cells);
    checked_.push_back(checked);
    const int held = row_count() - shown_;
    // Without a hold each row shows at once; with one, a batch shows when held rows reach the
    // larger of kFirstBatch and shown_: with 2000 shown, the next batch waits for 2000 more, so
    // the shown count doubles each time.
    if (holds_ == 0 || held >= std::max(kFirstBatch, shown_))
        show_held_rows();
}

void RowListModel::show_held_rows() {
    if (shown_ == row_count())
        return;
    beginInsertRows({}, shown_, row_count() - 1);
    // shown_ changes between begin and end, so rowCount gives the new count once the insertion
    // ends.
    shown_ = row_count();
    endInsertRows();
}

void RowListModel::replace(int row, std::span<const std::string_view> cells) {
    if (row < 0 || row >= row_count())
        return;
    rows_.replace(row, cells);
    if (row < shown_)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void RowListModel::remove(int row) {
    if (row < 0 || row >= row_count())
        return;
    // Held rows all come after shown ones, so removing one needs no signal and leaves shown_ as it
    // is.
    const bool shown = row < shown_;
    if (shown)
        beginRemoveRows({}, row, row);
    rows_.remove(row);
    checked_.erase(checked_.begin() + row);
    if (shown) {
        --shown_;
        endRemoveRows();
    }
}

void RowListModel::clear() {
    beginResetModel();
    rows_.clear();
    std::vector<bool>().swap(checked_);
    shown_ = 0;
    endResetModel();
}

void RowListModel::hold_appends() {
    ++holds_;
}

void RowListModel::release_appends() {
    // A release without a hold does nothing, so holds_ never drops below zero.
    if (holds_ > 0 && --holds_ == 0)
        show_held_rows();
}

int RowListModel::rowCount(const QModelIndex& parent) const {
    // Views see only shown rows, which may be fewer than row_count.
    return parent.isValid() ? 0 : shown_;
}

int RowListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(titles_.size());
}

QVariant RowListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole) {
        const std::string_view text = cell(index.row(), index.column());
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
    if (role == Qt::CheckStateRole && checkable_ && index.column() == 0)
        return is_checked(index.row()) ? Qt::Checked : Qt::Unchecked;
    return {};
}

bool RowListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::CheckStateRole || !checkable_ || index.column() != 0)
        return false;
    // Any state but Checked, partly checked included, stores false.
    set_checked(index.row(), static_cast<Qt::CheckState>(value.toInt()) == Qt::Checked);
    return true;
}

Qt::ItemFlags RowListModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid() && checkable_ && index.column() == 0)
        flags |= Qt::ItemIsUserCheckable;
    return flags | Qt::ItemNeverHasChildren;
}

QVariant RowListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < titles_.size())
        return titles_[section];
    return {};
}

void RowListModel::reserve(int rows) {
    rows_.reserve(rows);
    checked_.reserve(static_cast<std::size_t>(std::max(rows, 0)));
}

} // namespace common
