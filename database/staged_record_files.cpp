#include "database/staged_record_files.h"

#include "database/admin_database.h"
#include "database/barcode_database.h"
#include "database/password_hash.h"
#include "database/record_file.h"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace database {
namespace {

namespace fs = std::filesystem;

// The staged folder's files, named as the program names them below its program folder.
fs::path staged(const fs::path& staging, const fs::path& live_path) {
    return staging / live_path.lexically_relative("data");
}

bool same_fields(const FieldList& a, const FieldList& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const FieldSpec& x, const FieldSpec& y) {
                          return x.name == y.name && x.type == y.type;
                      });
}

bool opens_as_barcode_database(const fs::path& staging, const std::string& password) {
    const auto opened = RecordFile::open(staged(staging, barcode_database_file({})), password,
                                         {staged(staging, barcode_index_file({}))});
    return opened && same_fields(opened->fields(), barcode_fields());
}

bool holds_password_hash(RecordFile& file, AdminField field) {
    const auto value = file.read_field(field);
    const auto* text = value ? std::get_if<std::string>(&*value) : nullptr;
    return text && is_password_hash(*text);
}

// Without it the first login creates one; with it, every login reads its one record.
bool admin_database_absent_or_usable(const fs::path& staging, const std::string& password) {
    const fs::path file = staged(staging, admin_database_file({}));
    std::error_code error;
    if (!fs::exists(fs::symlink_status(file, error)))
        return true;
    const auto opened = RecordFile::open(file, password, {});
    return opened && same_fields(opened->fields(), admin_fields()) && opened->record_count() == 1 &&
           opened->go_to(1) && holds_password_hash(*opened, kLoginPassword) &&
           holds_password_hash(*opened, kQueryPassword);
}

// A companion file is written when its record file is replaced: it must be a file that opens
// for writing, as a folder of that name never does.
bool opens_for_writing(const fs::path& file) {
    std::error_code error;
    return fs::is_regular_file(fs::symlink_status(file, error)) &&
           std::fstream(file, std::ios::in | std::ios::out | std::ios::binary).is_open();
}

// Opening runs the engine's own checks, which also refuse a file carrying triggers or views
// that would run SQL on the next change.
bool opens_as_record_file(const fs::path& file, const DatabaseSettings& settings) {
    // The administrator file, also one that an interrupted creation left in its own folder.
    const std::string& password =
        file.filename() == "admin.edb" ? settings.admin_file_password : settings.database_password;
    std::error_code error;
    return fs::is_regular_file(fs::symlink_status(file, error)) &&
           RecordFile::open(file, password, {});
}

// Every record file and companion file, wherever it stands, is one the program can open.
bool every_record_file_opens(const fs::path& staging, const DatabaseSettings& settings) {
    std::error_code error;
    for (fs::recursive_directory_iterator walk(staging, error), end; !error && walk != end;
         walk.increment(error)) {
        const fs::path& file = walk->path();
        if (file.extension() == companion_file(file).extension() && !opens_for_writing(file))
            return false;
        if (file == staged(staging, barcode_database_file({})) ||
            file == staged(staging, admin_database_file({})))
            continue; // checked more closely above
        if (file.extension() == ".edb" && !opens_as_record_file(file, settings))
            return false;
    }
    return !error;
}

bool absent_or_folder(const fs::path& path) {
    std::error_code error;
    const auto status = fs::symlink_status(path, error);
    return !fs::exists(status) || fs::is_directory(status);
}

} // namespace

bool data_folder_opens(const fs::path& folder, const DatabaseSettings& settings) {
    return opens_as_barcode_database(folder, settings.database_password) &&
           admin_database_absent_or_usable(folder, settings.admin_file_password);
}

bool staged_data_folder_usable(const fs::path& staging, const DatabaseSettings& settings) {
    return absent_or_folder(staged(staging, picture_folder({}))) &&
           data_folder_opens(staging, settings) && every_record_file_opens(staging, settings);
}

} // namespace database
