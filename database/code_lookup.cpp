/*
 * Opens the barcode database for one look-up only and closes it again; a database that does not
 * open is reported, and the look-ups then find nothing. find_code_in_database checks one code and
 * warns the user when it is stored. look_up_batch_codes walks the checked batch rows and collects
 * those whose code is stored or already held by an earlier checked row. It stops at a checked row
 * followed by its own code.
 */
#include "database/code_lookup.h"

#include "database/barcode_database.h"
#include "database/writable_probe.h"
#include "platform/dialogs.h"
#include "platform/program_folder.h"

#include <set>

namespace database {
namespace {

// A database that cannot be opened is reported; the look-ups then find nothing.
void open_for_lookups(DatabaseContext& context) {
    if (!open_barcode_database(context))
        platform::dialogs().message_box(
            open_failure_text(platform::program_folder(),
                              "条码库文件打开失败或丢失，请检查或稍后再试！"),
            "Zorvik:", platform::kError);
}

bool is_stored(RecordFileEngine& engine, const std::string& code) {
    // The chain stops at the first failing step, so any step that fails, such as a database that
    // did not open, answers false.
    return engine.set_current_database(kBarcodeAlias) && engine.set_current_index(kCodeIndexName) &&
           engine.go_to_first() && engine.find_by_index(code);
}

} // namespace

bool find_code_in_database(DatabaseContext& context, const std::string& code) {
    open_for_lookups(context);
    const bool stored = is_stored(context.engine, code);
    if (stored)
        platform::dialogs().message_box(code + " 已经存在，便于管理请不要重复添加！",
                                        "Zorvik:", platform::kWarning);
    context.engine.close(kBarcodeAlias);
    return stored;
}

BatchLookup look_up_batch_codes(DatabaseContext& context, const std::vector<BatchRow>& rows) {
    open_for_lookups(context);
    RecordFileEngine& engine = context.engine;
    if (engine.set_current_database(kBarcodeAlias))
        engine.update_indexes();
    BatchLookup lookup;
    std::set<std::string> earlier_codes;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        if (!rows[row].checked)
            continue;
        const std::string& code = rows[row].code;
        // A code already held by an earlier checked row is marked without asking the engine,
        // because insert reports a duplicate. With rows 0 and 2 both checked and holding "123",
        // row 2 is marked.
        if (!earlier_codes.insert(code).second || is_stored(engine, code))
            lookup.stored_rows.push_back(row);
        // The next row is compared whether or not it is checked. The current row has already been
        // judged when the loop stops here.
        if (row + 1 < rows.size() && rows[row + 1].code == code) {
            lookup.repeat_met = true;
            break;
        }
    }
    engine.close(kBarcodeAlias);
    return lookup;
}

} // namespace database
