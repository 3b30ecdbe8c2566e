#include "database/batch_add.h"

#include "database/database_window.h"
#include "platform/dialogs.h"

#include <algorithm>

namespace database {

void add_checked_batch_codes_to_database(DatabaseContext& context, MainWindowLink& main_window) {
    // The rows as they are now: the batch page stays usable while the add processes events.
    const std::vector<BatchRow> rows = main_window.batch_rows();
    if (rows.empty()) {
        platform::dialogs().message_box("没有要添加的条码！", "Zorvik:", platform::kWarning);
        return;
    }
    const auto checked =
        std::count_if(rows.begin(), rows.end(), [](const BatchRow& row) { return row.checked; });
    if (checked == 0) {
        platform::dialogs().message_box("没有选择要添加的条码！", "Zorvik:", platform::kWarning);
        return;
    }
    DatabaseWindow* window = load_database_window(context, main_window.widget());
    if (window != nullptr)
        window->add_batch_codes(rows, static_cast<int>(checked));
}

} // namespace database
