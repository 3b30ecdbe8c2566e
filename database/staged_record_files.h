#pragma once

#include "database/database_settings.h"

#include <filesystem>

namespace database {

// The data folder's databases open: "data.edb" with the database password, its index file
// "enx/条码号码.enx" and the barcode fields; "admin.edb", when there is one, with the
// administrator-file password, holding exactly one record of the two password fields, each a
// hash string a password can match.
bool data_folder_opens(const std::filesystem::path& folder, const DatabaseSettings& settings);

// The staged data folder is one the program can use as it is: its databases open; every other
// record file opens with the key the program uses for it and holds only what the engine
// creates; every companion file is a file that opens for writing; "pic", when there is one, is
// a folder.
bool staged_data_folder_usable(const std::filesystem::path& staging,
                               const DatabaseSettings& settings);

} // namespace database
