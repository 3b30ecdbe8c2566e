/*
 * Opens the program folder's barcode database under its alias, first recording its single index
 * file in the shared state.
 */
#include "database/database_context.h"

#include "database/barcode_database.h"
#include "platform/program_folder.h"

namespace database {

bool open_barcode_database(DatabaseContext& context) {
    const auto folder = platform::program_folder();
    context.state.g_index_files = {barcode_index_file(folder)};
    return context.engine.open(barcode_database_file(folder), kBarcodeAlias,
                               context.settings.database_password, context.state.g_index_files);
}

} // namespace database
