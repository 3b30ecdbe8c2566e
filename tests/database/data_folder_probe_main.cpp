// Runs one whole-file operation of the barcode database on a program folder, with the code the
// database window runs, so that fault tests can kill it or fill its disk at any call:
//   data_folder_probe restore <program folder> <archive>
//   data_folder_probe backup <program folder> <archive>
//   data_folder_probe sort <program folder>      (by code, descending)
//   data_folder_probe search <program folder>    (every record into the search results)
//   data_folder_probe add-run <program folder> <count> <done file>
//                                                (numbered records added in one run; once the run
//                                                ended, writes the done file and waits to be
//                                                killed)
// Exits 0 when the operation reports success, 1 when it reports a failure.
#include "database/backup_archive.h"
#include "database/barcode_database.h"
#include "database/database_settings.h"
#include "database/restore_archive.h"
#include "database/sort_replacement.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace database;

bool open_barcode_database(RecordFileEngine& engine, const fs::path& program,
                           const DatabaseSettings& settings) {
    return engine.open(barcode_database_file(program), kBarcodeAlias, settings.database_password,
                       {barcode_index_file(program)});
}

bool sort_by_code(const fs::path& program, const DatabaseSettings& settings) {
    RecordFileEngine engine;
    return open_barcode_database(engine, program, settings) &&
           sort_barcode_database(engine, program,
                                 {kCodeIndexName,
                                  false,
                                  settings.database_password,
                                  {barcode_index_file(program)}}) == SortOutcome::kSorted;
}

bool list_every_record(const fs::path& program, const DatabaseSettings& settings) {
    RecordFileEngine engine;
    return open_barcode_database(engine, program, settings) && engine.go_to_first() &&
           engine.copy_records(query_result_file(program), [](const Record&) { return true; });
}

// The batch add's way: one run, its records reported added once it ended, and no close after.
bool add_run_and_wait(const fs::path& program, int count, const fs::path& done_file,
                      const DatabaseSettings& settings) {
    RecordFileEngine engine;
    if (!open_barcode_database(engine, program, settings) || !engine.begin_add_run())
        return false;
    for (int i = 1; i <= count; ++i)
        if (!engine.add_record({std::string(), std::to_string(6950000000000LL + i)}))
            return false;
    if (!engine.end_add_run())
        return false;
    std::ofstream(done_file) << "done\n";
    for (;;)
        pause();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return 2;
    const std::string operation = argv[1];
    const fs::path program = argv[2];
    const DatabaseSettings settings;
    bool done = false;
    if (operation == "restore" && argc == 4)
        done = restore_backup(ZipFacility(), program, argv[3], settings) == ZipFacility::kDone;
    else if (operation == "backup" && argc == 4)
        done = write_backup(ZipFacility(), program, argv[3]) == ZipFacility::kDone;
    else if (operation == "sort")
        done = sort_by_code(program, settings);
    else if (operation == "search")
        done = list_every_record(program, settings);
    else if (operation == "add-run" && argc == 5)
        done = add_run_and_wait(program, std::stoi(argv[3]), argv[4], settings);
    else
        return 2;
    return done ? 0 : 1;
}
