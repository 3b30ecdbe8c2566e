#pragma once

#include "database/database_settings.h"
#include "database/record_file_engine.h"

#include <filesystem>
#include <string>
#include <vector>

// What the barcode database windows share. The program owns one context; every window of the
// database works through it.

namespace database {

struct DatabaseState {
    std::vector<std::filesystem::path> g_index_files; // index files of the barcode database
    std::string g_picture_name;                       // picture file of the record in the form
    // The query window
    bool g_advanced_query = false;    // prices are shown: the query password was given
    std::string g_found_picture_file; // picture of the last record found, kept across openings
};

struct DatabaseContext {
    RecordFileEngine engine;
    DatabaseSettings settings;
    DatabaseState state;
};

// Opens the barcode database of the program folder with its index file, which the state then
// names as the database's index files; false when it cannot be opened.
bool open_barcode_database(DatabaseContext& context);

} // namespace database
