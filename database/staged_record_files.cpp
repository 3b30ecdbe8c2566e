#include "database/staged_record_files.h"

#include "database/barcode_database.h"
#include "database/record_file.h"

#include <algorithm>
#include <system_error>

namespace database {
namespace {

namespace fs = std::filesystem;

bool same_fields(const FieldList& a, const FieldList& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const FieldSpec& x, const FieldSpec& y) {
                          return x.name == y.name && x.type == y.type;
                      });
}

bool opens_as_barcode_database(const fs::path& file, const fs::path& index,
                               const std::string& password) {
    const auto opened = RecordFile::open(file, password, {index});
    return opened && same_fields(opened->fields(), barcode_fields());
}

bool opens_with(const fs::path& file, const std::string& password) {
    return RecordFile::open(file, password, {}) != nullptr;
}

// Opening runs the engine's own checks, which also refuse a file carrying triggers or views
// that would run SQL on the next change.
bool staged_file_opens(const fs::path& staging, const fs::path& file, const fs::path& live_index,
                       const DatabaseSettings& settings) {
    const fs::path relative = file.lexically_relative(staging);
    // The administrator file, also one that an interrupted creation left in its own folder.
    const bool admin = file.filename() == "admin.edb";
    const std::string& password = admin ? settings.admin_file_password : settings.database_password;
    if (relative == "data.edb") {
        const fs::path staged_index = staging / barcode_index_file({}).lexically_relative("data");
        std::error_code error;
        return opens_as_barcode_database(
            file, fs::exists(staged_index, error) ? staged_index : live_index, password);
    }
    return opens_with(file, password);
}

} // namespace

bool staged_record_files_open(const fs::path& staging, const fs::path& live_index_file,
                              const DatabaseSettings& settings) {
    std::error_code error;
    for (fs::recursive_directory_iterator walk(staging, error), end; walk != end;
         walk.increment(error)) {
        if (error)
            return false;
        if (walk->path().extension() == ".edb" &&
            !staged_file_opens(staging, walk->path(), live_index_file, settings))
            return false;
    }
    return !error;
}

} // namespace database
