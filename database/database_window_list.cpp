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

namespace database {
namespace {

struct ListLoadRules {
    const char* progress_label;
    bool empty_list_first;
    bool disable_window;
    bool process_events;
    bool loading_status;
    bool rebuild_indexes;
    std::string (*closing_status)(int count);
};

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

// The list lays out all its rows again after each change it shows, so rows loaded one by one
// reach it in batches that grow with the list: the load stays linear in the record count.
constexpr qsizetype kFirstRowBatch = 500;

bool has_price_prefix(int position) {
    return position == kRetailPrice || position == kWholesalePrice;
}

} // namespace

void DatabaseWindow::fill_database_list_row(int row) {
    fill_list_item(*c_.list->topLevelItem(row));
}

void DatabaseWindow::fill_list_item(QTreeWidgetItem& item) {
    RecordFileEngine& engine = context_.engine;
    const int fields = engine.field_count();
    const bool renminbi = read_logic_field(engine, fields);
    for (int p = 1; p <= fields - 1; ++p) {
        std::string value = read_text_field(engine, p);
        if (has_price_prefix(p))
            value = with_currency_prefix(value, renminbi);
        item.setText(p - 1, QString::fromStdString(value));
    }
}

void DatabaseWindow::load_database_list(ListLoad variant) {
    const ListLoadRules& rules = rules_of(variant);
    RecordFileEngine& engine = context_.engine;
    const int count = engine.record_count();
    auto window = std::make_unique<ProgressWindow>(QString::fromUtf8(rules.progress_label));
    window->bar()->setMaximum(count);
    window->show();
    if (rules.empty_list_first)
        c_.list->clear();
    if (rules.disable_window)
        setEnabled(false);
    {
        PacedProgress progress(window->bar(), c_.status_bar);
        // Rows are owned here until the list takes them, so a fill that fails loses none.
        std::vector<std::unique_ptr<QTreeWidgetItem>> rows;
        engine.go_to_first();
        for (int i = 1; i <= count; ++i) {
            if (rules.process_events)
                platform::process_pending_events();
            auto row = std::make_unique<QTreeWidgetItem>();
            fill_list_item(*row);
            rows.push_back(std::move(row));
            if (static_cast<qsizetype>(rows.size()) >=
                std::max<qsizetype>(kFirstRowBatch, c_.list->topLevelItemCount() / 4))
                append_rows(rows);
            progress.set(i, rules.loading_status ? std::optional(loading_status(i)) : std::nullopt);
            engine.skip();
        }
        append_rows(rows);
    }
    window.reset();
    if (rules.rebuild_indexes)
        engine.update_indexes();
    if (rules.disable_window) {
        setEnabled(true);
        activateWindow();
        setFocus();
    }
    set_status(rules.closing_status(count));
}

void DatabaseWindow::append_rows(std::vector<std::unique_ptr<QTreeWidgetItem>>& rows) {
    QList<QTreeWidgetItem*> taken;
    taken.reserve(static_cast<qsizetype>(rows.size()));
    for (auto& row : rows)
        taken.append(row.release());
    c_.list->addTopLevelItems(taken);
    rows.clear();
}

void DatabaseWindow::write_count_status() {
    context_.engine.set_current_database(kBarcodeAlias);
    set_status(count_status(context_.engine.record_count()));
}

} // namespace database
