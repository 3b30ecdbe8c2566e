#pragma once

#include "common/compact_rows.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <span>
#include <string_view>
#include <vector>

namespace common {

// The rows of a list control over compact rows, with a check box in column 0 when the list
// is checkable. Appended rows reach the views at once, or, while appends are held, in
// batches: a view lays out all its rows again after each batch.
class RowListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RowListModel(QObject* parent = nullptr);

    void set_column_titles(const QStringList& titles);
    QStringList column_titles() const { return titles_; }
    void set_checkable(bool checkable) { checkable_ = checkable; }
    bool checkable() const { return checkable_; }

    // Every stored row, also those a held batch has not shown yet.
    int row_count() const { return rows_.size(); }
    std::string_view cell(int row, int column) const { return rows_.cell(row, column); }
    bool is_checked(int row) const;
    void set_checked(int row, bool checked);
    void append(std::span<const std::string_view> cells, bool checked);
    void replace(int row, std::span<const std::string_view> cells);
    void remove(int row);
    void clear();

    // While held, appended rows are shown when enough have gathered (as many as are shown,
    // at least kFirstBatch) and the rest when the hold ends: each batch makes the views lay
    // out every row again, so that all batches together cost two layouts of the whole list.
    void hold_appends();
    void release_appends();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    static constexpr int kFirstBatch = 500;

    // Room for this many rows in all, for a filling that knows its length.
    void reserve(int rows);

private:
    void show_held_rows();

    QStringList titles_;
    bool checkable_ = false;
    CompactRows rows_{0};
    std::vector<bool> checked_;
    int shown_ = 0;
    int holds_ = 0;
};

} // namespace common
