#pragma once

#include "database/database_settings.h"
#include "database/record_fields.h"
#include "database/record_file_engine.h"

#include <filesystem>
#include <string_view>

// The administrator database "data/admin.edb": one record holding the hash strings of the
// login password and of the advanced-query password, protected with `admin_file_password`.

namespace database {

enum AdminField : int {
    kLoginPassword = 1,
    kQueryPassword = 2,
};

inline constexpr const char* kAdminAlias = "admin";

const FieldList& admin_fields();

std::filesystem::path admin_database_file(const std::filesystem::path& program_folder);

// Creates the administrator database with the hashes of the default passwords. The file is
// built under a temporary name in "data" and renamed to "admin.edb" only when it is whole,
// keyed and hidden, so an interrupted creation leaves no admin file at all. Uses the alias
// "s" while it works; false when the file could not be made.
bool create_admin_database(RecordFileEngine& engine, const std::filesystem::path& program_folder,
                           const DatabaseSettings& settings);

// Both work on record 1 of the administrator database open as "admin".
// True when the entry is the password whose hash string the field holds; a field without
// one matches nothing.
bool entered_password_matches(RecordFileEngine& engine, AdminField field, std::string_view entry);
// Stores the hash string of the password in the field; false when it is not stored.
bool store_password(RecordFileEngine& engine, AdminField field, std::string_view password);

// Records in "setup.ini" what an uninstaller removes besides the installed files: key "16"
// the administrator database, key "20" the data folder. False when it cannot be written.
bool write_setup_ini(const std::filesystem::path& program_folder);

} // namespace database
