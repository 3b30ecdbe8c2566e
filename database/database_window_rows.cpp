/*
 * Selects a list row, scrolls it into view when it exists, and focuses the list.
 */
#include "database/database_window.h"

namespace database {

void DatabaseWindow::select_list_row(int row) {
    c_.list->set_current_row(row);
    if (row >= 0)
        c_.list->scrollTo(c_.list->model()->index(row, 0));
    c_.list->setFocus();
}

} // namespace database
