/*
 * Keeps the single ProgramGlobals record behind a function-local static pointer. init_globals
 * replaces it with a fresh record and loads the database settings from the program folder;
 * release_globals destroys it. globals() hands the record out and reports an internal failure when
 * none exists. Both init_globals and release_globals also reset the print records.
 */
#include "generation/program_globals.h"

#include "platform/internal_failure.h"
#include "platform/program_folder.h"
#include "printing/print_records.h"

namespace generation {
namespace {
std::unique_ptr<ProgramGlobals>& instance() {
    static std::unique_ptr<ProgramGlobals> globals;
    return globals;
}
} // namespace

void init_globals() {
    // A repeated call destroys the previous record and everything in it.
    instance() = std::make_unique<ProgramGlobals>();
    database::DatabaseContext& context = instance()->g_database;
    context.settings = database::load_database_settings(platform::program_folder());
    // Every opening of the barcode database sizes its page cache from the setting.
    context.engine.set_page_cache_mib(context.settings.page_cache_mib);
    printing::reset_print_records();
}

void release_globals() {
    instance().reset();
    printing::reset_print_records();
}

ProgramGlobals& globals() {
    if (!instance())
        platform::internal_failure(platform::kIndexOutOfRange, "程序全局数据尚未建立");
    return *instance();
}

} // namespace generation
