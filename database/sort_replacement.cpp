/*
 * Rewrites the barcode database in a field's order by sorting it into a separate file, putting
 * that file in place of the database and reopening the database. The engine closes the database
 * before the replacement whatever the sort's result, and the reopen runs in every case after a
 * field is given.
 */
#include "database/sort_replacement.h"

#include "database/barcode_database.h"

namespace database {
namespace {

namespace fs = std::filesystem;

// Each step runs only if the one before it succeeded, so a failed open leaves no current index
// set.
bool reopen(RecordFileEngine& engine, const fs::path& database, const SortRequest& request) {
    return engine.open(database, kBarcodeAlias, request.password, request.index_files) &&
           engine.update_indexes() && engine.set_current_database(kBarcodeAlias) &&
           engine.set_current_index(kCodeIndexName);
}

} // namespace

SortOutcome sort_barcode_database(RecordFileEngine& engine, const fs::path& program_folder,
                                  const SortRequest& request) {
    const fs::path sorted = sort_temp_file(program_folder);
    const fs::path database = barcode_database_file(program_folder);
    // A leftover sort file is removed before anything else, even when no field is chosen.
    remove_record_file(sorted);
    if (request.field_name.empty())
        return SortOutcome::kNoField;
    const bool written = engine.set_current_database(kBarcodeAlias) &&
                         engine.sort(sorted, request.field_name, request.ascending);
    // The database is closed whether or not the sort worked, because the replacement below needs
    // the file free and the reopen below expects it closed.
    engine.close(kBarcodeAlias);
    const bool replaced = written && replace_record_file(sorted, database);
    remove_record_file(sorted);
    const bool reopened = reopen(engine, database, request);
    // kSorted needs both the replacement and the reopen. A failed reopen after a good replacement
    // still counts as kFailed.
    return replaced && reopened ? SortOutcome::kSorted : SortOutcome::kFailed;
}

} // namespace database
