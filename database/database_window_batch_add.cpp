/*
 * Adds the checked rows of a batch of generated codes to the barcode database, as records holding
 * only code, type and the form's date, and shows each added record as a list row. The adds run
 * inside one begin_add_run/end_add_run group. Meanwhile the window is disabled, a progress window
 * counts the adds, and pending events are let through before each record.
 */
#include "database/database_window.h"

#include "database/barcode_database.h"
#include "database/paced_progress.h"
#include "database/progress_window.h"
#include "database/record_texts.h"
#include "platform/dialogs.h"
#include "platform/events.h"

#include <algorithm>
#include <array>
#include <memory>

namespace database {

// The row shows what the record holds: code, type and date.
void DatabaseWindow::append_batch_row(const BatchRow& row, const std::string& date) {
    // Nine cells, one per list column; code, type name and date sit at positions 2, 3 and 9, as in
    // add_record, and the rest stay blank.
    const std::array<std::string_view, 9> cells{
        {{}, row.code, row.type_name, {}, {}, {}, {}, {}, date}};
    c_.list->append_row(cells);
}

void DatabaseWindow::add_batch_codes(const std::vector<BatchRow>& rows, int checked_rows) {
    RecordFileEngine& engine = context_.engine;
    auto progress_window =
        std::make_unique<ProgressWindow>(QString::fromUtf8("正在加入批量编制的条码..."));
    progress_window->bar()->setMaximum(checked_rows);
    progress_window->show();
    setEnabled(false);
    const std::string date = entry_date_text();
    engine.set_current_database(kBarcodeAlias);
    // One commit per record would cost more than the record itself.
    engine.begin_add_run();
    bool stored = true;
    {
        PacedProgress progress(progress_window->bar(), c_.status_bar, count_status);
        const common::RowListView::HeldAppends held(*c_.list);
        // k is 1-based over all rows, checked or not, so rows[k] is the row after the current one.
        for (std::size_t k = 1; k <= rows.size(); ++k) {
            platform::process_pending_events();
            const BatchRow& row = rows[k - 1];
            if (!row.checked)
                continue;
            // Selected again on each pass because the events just processed may have switched the
            // engine's current database.
            engine.set_current_database(kBarcodeAlias);
            stored = engine.add_record({std::string(), row.code, row.type_name, std::string(),
                                        std::string(), std::string(), std::string(), std::string(),
                                        date});
            if (!stored)
                break;
            append_batch_row(row, date);
            // k also counts skipped rows, so it is capped at checked_rows, the bar's maximum.
            progress.set(std::min(static_cast<int>(k), checked_rows), engine.record_count());
            // The run ends after this row when the next row, checked or not, carries the same
            // code.
            if (k < rows.size() && rows[k].code == row.code)
                break;
        }
    }
    engine.set_current_database(kBarcodeAlias);
    // end_add_run is called even after a failed add, and either failure marks the batch as not
    // stored.
    stored = engine.end_add_run() && stored;
    // A group that could not be committed is not in the file: its rows go.
    while (c_.list->row_count() > engine.record_count())
        c_.list->remove_row(c_.list->row_count() - 1);
    write_count_status();
    if (!stored)
        platform::dialogs().message_box(kWriteFailedText, "Zorvik:", platform::kError);
    progress_window.reset();
    setEnabled(true);
    activateWindow();
    setFocus();
    engine.set_current_database(kBarcodeAlias);
    engine.update_indexes();
    engine.flush();
}

} // namespace database
