#pragma once

#include "barcode_records.h"
#include "database/admin_database.h"
#include "database/database_settings.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

// Program folders with a data folder as the program leaves it, and what tests compare of them.

namespace database::testing {

// The size and a hash of the bytes: short enough to show when folders differ.
inline std::string fingerprint(const std::string& bytes) {
    return std::to_string(bytes.size()) + ":" + std::to_string(std::hash<std::string>{}(bytes));
}

// Every file of a folder with the fingerprint of its bytes, by relative name.
inline std::map<std::string, std::string> files_of(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator walk(folder, error), end;
         !error && walk != end; walk.increment(error))
        if (walk->is_regular_file(error))
            files[walk->path().lexically_relative(folder).generic_string()] =
                fingerprint(test_support::read_file(walk->path()));
    return files;
}

// A program folder as the program leaves it: records, the administrator database with the
// login password, a picture.
inline void make_program_folder(const std::filesystem::path& program,
                                const DatabaseSettings& settings,
                                const std::vector<std::vector<FieldValue>>& records,
                                const std::string& login_password) {
    make_barcode_folder(program, settings.database_password, records);
    RecordFileEngine engine;
    ASSERT_TRUE(create_admin_database(engine, program, settings));
    ASSERT_TRUE(
        engine.open(admin_database_file(program), kAdminAlias, settings.admin_file_password));
    ASSERT_TRUE(store_password(engine, kLoginPassword, login_password));
}

// Records with codes from `first` on.
inline std::vector<std::vector<FieldValue>> numbered_records(int count, long long first) {
    std::vector<std::vector<FieldValue>> records;
    for (int i = 0; i < count; ++i)
        records.push_back(barcode_record({{kCode, std::to_string(first + i)}}));
    return records;
}

// The login password that the administrator database of the program folder accepts, of the
// ones given; empty when it accepts none or does not open.
inline std::string accepted_login(const std::filesystem::path& program,
                                  const DatabaseSettings& settings,
                                  const std::vector<std::string>& passwords) {
    RecordFileEngine engine;
    if (!engine.open(admin_database_file(program), kAdminAlias, settings.admin_file_password))
        return {};
    for (const std::string& password : passwords)
        if (entered_password_matches(engine, kLoginPassword, password))
            return password;
    return {};
}

// The administrator database opens with its key and holds its one record.
inline bool admin_database_opens(const std::filesystem::path& program,
                                 const DatabaseSettings& settings) {
    RecordFileEngine engine;
    return engine.open(admin_database_file(program), kAdminAlias, settings.admin_file_password) &&
           engine.record_count() == 1;
}

// The names beside "data" in the program folder that start with "data": what a restore or a
// start-up left there.
inline std::vector<std::string> left_beside_data(const std::filesystem::path& program) {
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator walk(program, error), end; !error && walk != end;
         walk.increment(error)) {
        const std::string name = walk->path().filename().string();
        if (name != "data" && name.rfind("data", 0) == 0)
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace database::testing
