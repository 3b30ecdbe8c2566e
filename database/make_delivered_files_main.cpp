#include "database/barcode_database.h"
#include "database/database_settings.h"

#include <cstdio>

// Build step: writes the delivered empty barcode database and its index below the program
// folder given as the only argument.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PROGRAM_FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder(argv[1]);
    if (!database::make_delivered_files(
            folder, database::load_database_settings(folder).database_password)) {
        std::fprintf(stderr, "cannot write the barcode database below %s\n", argv[1]);
        return 1;
    }
    return 0;
}
