/*
 * Builds and uses the administrator database. Creation builds the file inside a scratch folder,
 * fills and keys it, reopens it to check it, hides it, and only then renames its companion and
 * itself into place. The folder is removed at the end whether creation succeeded or failed. The
 * password functions hash an entry and compare it with, or write it to, record 1 of the database
 * already open under the admin alias. `write_setup_ini` records paths in an INI profile.
 */
#include "database/admin_database.h"

#include "database/password_hash.h"
#include "database/record_file.h"
#include "platform/durable_files.h"
#include "platform/hidden_file.h"
#include "platform/profile_file.h"

#include <system_error>

namespace database {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCreationAlias = "s";

// Where the file is built: everything an interrupted creation leaves (partial files, logs,
// companion) stays in this folder, which the next creation removes first.
fs::path building_folder(const fs::path& program_folder) {
    return program_folder / "data" / "admin.new";
}

// Record 1 with the hashes of the default passwords, keyed afterwards.
bool fill_and_key(RecordFileEngine& engine, const fs::path& file,
                  const DatabaseSettings& settings) {
    // Both hashes are made before the file is opened, so a hashing failure returns without leaving
    // the engine open.
    const auto login = hash_password(settings.default_login_password);
    const auto query = hash_password(settings.default_query_password);
    if (!login || !query || !engine.open(file, kCreationAlias))
        return false;
    // The record is added before the key is set. The file is closed whether or not either step
    // worked.
    const bool filled =
        engine.add_record({*login, *query}) && engine.set_password(settings.admin_file_password);
    engine.close(kCreationAlias);
    return filled;
}

// The built file opens with its key and holds its one record.
bool whole_and_keyed(RecordFileEngine& engine, const fs::path& file,
                     const DatabaseSettings& settings) {
    // Reopening with the key proves the key took, and a count of exactly 1 proves the record was
    // written once.
    if (!engine.open(file, kCreationAlias, settings.admin_file_password))
        return false;
    const bool whole = engine.record_count() == 1;
    engine.close(kCreationAlias);
    return whole;
}

} // namespace

const FieldList& admin_fields() {
    static const FieldList fields{
        {"登陆密码", FieldType::kText, password_hash_size()},
        {"查询密码", FieldType::kText, password_hash_size()},
    };
    return fields;
}

fs::path admin_database_file(const fs::path& program_folder) {
    return program_folder / "data" / "admin.edb";
}

bool create_admin_database(RecordFileEngine& engine, const fs::path& program_folder,
                           const DatabaseSettings& settings) {
    const fs::path folder = building_folder(program_folder);
    const fs::path target = admin_database_file(program_folder);
    const fs::path built = folder / target.filename();
    std::error_code error;
    // Errors are ignored here. Any leftovers that survive the removal make the following
    // `create_directory` fail.
    fs::remove_all(folder, error);
    // `create_directory` returns false when the folder already exists, so creation never builds
    // into a stale folder.
    if (!fs::create_directory(folder, error))
        return false;
    // The steps short-circuit in order, so a later step never runs on a file an earlier step
    // failed to make.
    bool made = engine.create(built, admin_fields()) && fill_and_key(engine, built, settings) &&
                whole_and_keyed(engine, built, settings) && platform::make_hidden_file(built);
    if (made) {
        // The companion goes first; the rename of the file itself completes the creation.
        made = platform::rename_durably(companion_file(built), companion_file(target), error) &&
               platform::rename_durably(built, target, error);
    }
    // Runs on success too, clearing whatever is still in the folder; the file and its companion
    // have been moved out by then.
    fs::remove_all(folder, error);
    return made;
}

bool entered_password_matches(RecordFileEngine& engine, AdminField field, std::string_view entry) {
    // The password hashes live in the first record, so the cursor is moved there first.
    if (!engine.set_current_database(kAdminAlias) || !engine.go_to_first())
        return false;
    const auto stored = engine.read_field(field);
    // A missing field, or a value that is not a string, leaves `hash` null and the entry is
    // rejected.
    const auto* hash = stored ? std::get_if<std::string>(&*stored) : nullptr;
    return hash != nullptr && password_matches(*hash, entry);
}

bool store_password(RecordFileEngine& engine, AdminField field, std::string_view password) {
    const auto hash = hash_password(password);
    // Hashing comes first, so a failed hash leaves the current database and its record untouched.
    return hash && engine.set_current_database(kAdminAlias) && engine.go_to_first() &&
           engine.modify({{field, *hash}});
}

bool write_setup_ini(const fs::path& program_folder) {
    const fs::path ini = program_folder / "setup.ini";
    return platform::write_profile_string(ini, "uninstall", "16",
                                          admin_database_file(program_folder).string()) &&
           platform::write_profile_string(ini, "uninstall", "20",
                                          (program_folder / "data").string());
}

} // namespace database
