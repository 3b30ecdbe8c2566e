#include "database/database_window.h"

#include "database/barcode_database.h"
#include "database/field_reading.h"
#include "database/progress_window.h"
#include "database/record_texts.h"
#include "platform/events.h"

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

bool has_price_prefix(int position) {
    return position == kRetailPrice || position == kWholesalePrice;
}

} // namespace

void DatabaseWindow::fill_database_list_row(int row) {
    QTreeWidgetItem* item = c_.list->topLevelItem(row);
    RecordFileEngine& engine = context_.engine;
    const int fields = engine.field_count();
    const bool renminbi = read_logic_field(engine, fields);
    for (int p = 1; p <= fields - 1; ++p) {
        std::string value = read_text_field(engine, p);
        if (has_price_prefix(p))
            value = with_currency_prefix(value, renminbi);
        item->setText(p - 1, QString::fromStdString(value));
    }
}

void DatabaseWindow::load_database_list(ListLoad variant) {
    const ListLoadRules& rules = rules_of(variant);
    RecordFileEngine& engine = context_.engine;
    const int count = engine.record_count();
    auto progress = std::make_unique<ProgressWindow>(QString::fromUtf8(rules.progress_label));
    progress->bar()->setMaximum(count);
    progress->show();
    if (rules.empty_list_first)
        c_.list->clear();
    if (rules.disable_window)
        setEnabled(false);
    engine.go_to_first();
    for (int i = 1; i <= count; ++i) {
        if (rules.process_events)
            platform::process_pending_events();
        progress->bar()->setValue(i);
        new QTreeWidgetItem(c_.list);
        fill_database_list_row(c_.list->topLevelItemCount() - 1);
        if (rules.loading_status)
            set_status(loading_status(i));
        engine.skip();
    }
    progress.reset();
    if (rules.rebuild_indexes)
        engine.update_indexes();
    if (rules.disable_window) {
        setEnabled(true);
        activateWindow();
        setFocus();
    }
    set_status(rules.closing_status(count));
}

void DatabaseWindow::write_count_status() {
    context_.engine.set_current_database(kBarcodeAlias);
    set_status(count_status(context_.engine.record_count()));
}

} // namespace database
