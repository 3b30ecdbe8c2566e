#include "database/database_window.h"

#include "database/barcode_database.h"
#include "database/field_reading.h"
#include "database/paced_progress.h"
#include "database/progress_window.h"
#include "database/record_texts.h"
#include "platform/events.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>

namespace database {

struct ListLoadRules {
    const char* progress_label;
    bool empty_list_first;
    bool disable_window;
    bool process_events;
    bool loading_status;
    bool rebuild_indexes;
    std::string (*closing_status)(int count);
};

namespace {

const ListLoadRules& rules_of(ListLoad variant) {
    static const std::array<ListLoadRules, 4> rules{{
        /* window created */ {"正在载入条码库...", false, true, true, true, true,
                              count_with_notice_status},
        /* reload */ {"正在载入条码库...", true, false, true, true, true, count_with_notice_status},
        /* restore refill */
        {"正在刷新管理库表……", true, true, true, true, true, count_with_notice_status},
        /* search results */
        {"正在载入查找到的记录…", true, false, false, false, false, found_status},
    }};
    return rules[static_cast<std::size_t>(variant)];
}

bool has_price_prefix(int position) {
    return position == kRetailPrice || position == kWholesalePrice;
}

} // namespace

void DatabaseWindow::fill_database_list_row(int row) {
    ListRow cells;
    read_list_row(cells);
    c_.list->replace_row(row, cells.views);
}

// Fields 1 to 13 as the list shows them: every field but the currency, prices with its sign.
// The texts are the engine's own, except the prices.
void DatabaseWindow::read_list_row(ListRow& row) {
    const CurrentRecord record(context_.engine);
    const int fields = context_.engine.field_count();
    const bool renminbi = record.logic(fields);
    row.views.resize(static_cast<std::size_t>(std::max(fields - 1, 0)));
    for (int p = 1; p <= fields - 1; ++p) {
        std::string_view value = record.text(p);
        if (has_price_prefix(p)) {
            std::string& price = p == kRetailPrice ? row.retail_price : row.wholesale_price;
            price = with_currency_prefix(value, renminbi);
            value = price;
        }
        row.views[static_cast<std::size_t>(p) - 1] = value;
    }
}

void DatabaseWindow::load_database_list(ListLoad variant) {
    const ListLoadRules& rules = rules_of(variant);
    auto window = std::make_unique<ProgressWindow>(QString::fromUtf8(rules.progress_label));
    window->show();
    if (rules.empty_list_first)
        c_.list->clear_rows();
    if (rules.disable_window)
        setEnabled(false);
    // A window closed while the events are let through goes once the loop is over.
    const bool delete_on_close = testAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_DeleteOnClose, false);
    const int count = append_list_rows(rules, window->bar());
    setAttribute(Qt::WA_DeleteOnClose, delete_on_close);
    window.reset();
    RecordFileEngine& engine = context_.engine;
    if (rules.rebuild_indexes)
        engine.update_indexes();
    if (rules.disable_window) {
        setEnabled(true);
        activateWindow();
        setFocus();
    }
    set_status(rules.closing_status(count));
    if (closed_ && delete_on_close)
        deleteLater();
}

// What the user does while the events are let through may change the database or the list
// under the loop, or move the current record: each record is read at its own position, a
// change starts the filling again, and a closed database ends it. The rows appended.
int DatabaseWindow::append_list_rows(const ListLoadRules& rules, QProgressBar* bar) {
    RecordFileEngine& engine = context_.engine;
    const std::string source = engine.current_alias();
    PacedProgress progress(bar, c_.status_bar, rules.loading_status ? loading_status : nullptr);
    platform::PendingEventsPump pump;
    const common::RowListView::HeldAppends held(*c_.list);
    int rows_before = c_.list->row_count();
    int count = -1;
    int loaded = 0;
    std::uint64_t changes = 0;
    ListRow row;
    while (loaded != count) {
        if (count < 0) {
            count = engine.record_count();
            changes = engine.change_count();
            bar->setMaximum(count);
            c_.list->reserve_rows(rows_before + count);
            continue;
        }
        if (rules.process_events) {
            pump();
            if (!engine.set_current_database(source))
                break;
            if (engine.change_count() != changes || c_.list->row_count() != rows_before + loaded) {
                c_.list->clear_rows();
                rows_before = loaded = 0;
                count = -1;
                continue;
            }
        }
        engine.go_to_record(loaded + 1);
        read_list_row(row);
        c_.list->append_row(row.views);
        ++loaded;
        progress.set(loaded, loaded);
    }
    return loaded;
}

void DatabaseWindow::write_count_status() {
    context_.engine.set_current_database(kBarcodeAlias);
    set_status(count_status(context_.engine.record_count()));
}

} // namespace database
