#pragma once

#include "common/controls/row_list_model.h"

#include <QTreeView>

#include <span>
#include <string_view>

namespace common {

// A report-style list control: rows of texts under titled columns, with check boxes in
// column 0 when it is checkable. The rows live in its model, not in one object per row.
// Handlers read and change the list only through the members below; rows are 0-based. Every
// row shows on one line: a line break inside a text shows as "↵".
class RowListView : public QTreeView {
    Q_OBJECT
    Q_PROPERTY(QStringList columnTitles READ column_titles WRITE set_column_titles)
    Q_PROPERTY(bool checkable READ checkable WRITE set_checkable)
public:
    explicit RowListView(QWidget* parent = nullptr);

    QStringList column_titles() const { return model_->column_titles(); }
    // Empties the list.
    void set_column_titles(const QStringList& titles);
    bool checkable() const { return model_->checkable(); }
    void set_checkable(bool checkable) { model_->set_checkable(checkable); }
    int column_count() const { return static_cast<int>(model_->column_titles().size()); }
    QString column_title(int column) const { return model_->column_titles().value(column); }
    int column_width(int column) const;
    // What the column needs to show a 13-digit code whole, with its check box in column 0 of
    // a checkable list, and at least the width it was written with: that width does not
    // hold the code in every font.
    int width_for_code(int column, int written_width) const;
    // As width_for_code, and wide enough for the text of every row as well.
    int width_for_rows(int column, int written_width) const;

    int row_count() const { return model_->row_count(); }
    // Empty for a row or column the list does not have.
    QString cell_text(int row, int column) const;
    bool is_checked(int row) const { return model_->is_checked(row); }
    void set_checked(int row, bool checked) { model_->set_checked(row, checked); }
    // Cells are UTF-8 texts in column order.
    void append_row(std::span<const std::string_view> cells, bool checked = false) {
        model_->append(cells, checked);
    }
    void replace_row(int row, std::span<const std::string_view> cells) {
        model_->replace(row, cells);
    }
    void remove_row(int row) { model_->remove(row); }
    void clear_rows() { model_->clear(); }
    // The selected current row, -1 when none.
    int current_row() const;
    // Makes the row current and selected; -1 leaves none.
    void set_current_row(int row);

    // While one lives, appended rows reach the screen in growing batches, so that a long
    // filling that lets window events through stays linear in the row count.
    class HeldAppends {
    public:
        explicit HeldAppends(RowListView& list) : model_(*list.model_) { model_.hold_appends(); }
        ~HeldAppends() { model_.release_appends(); }
        HeldAppends(const HeldAppends&) = delete;
        HeldAppends& operator=(const HeldAppends&) = delete;

    private:
        RowListModel& model_;
    };

    // Room for this many rows in all, for a filling that knows its length.
    void reserve_rows(int rows) { model_->reserve(rows); }

private:
    // What the column needs to show a text without line breaks.
    int width_for_text(int column, const QString& text) const;
    QChar widest_digit() const;

    RowListModel* model_;
};

} // namespace common
