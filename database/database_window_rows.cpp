#include "database/database_window.h"

namespace database {

int DatabaseWindow::list_row_count() const {
    return c_.list->topLevelItemCount();
}

QString DatabaseWindow::list_cell(int row, int column) const {
    const QTreeWidgetItem* item = c_.list->topLevelItem(row);
    return item ? item->text(column) : QString();
}

int DatabaseWindow::append_list_row() {
    c_.list->addTopLevelItem(new QTreeWidgetItem());
    return c_.list->topLevelItemCount() - 1;
}

void DatabaseWindow::remove_list_row(int row) {
    delete c_.list->takeTopLevelItem(row);
}

void DatabaseWindow::select_list_row(int row) {
    QTreeWidgetItem* item = c_.list->topLevelItem(row);
    c_.list->clearSelection();
    if (item) {
        c_.list->setCurrentItem(item);
        c_.list->scrollToItem(item);
    }
    c_.list->setFocus();
}

} // namespace database
