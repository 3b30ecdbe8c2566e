/*
 * Reads every record of the barcode database. It reuses the context's engine when that engine
 * already holds the database open, and otherwise opens a separate engine with the configured
 * password. stored_codes keeps just the code field of each record.
 */
#pragma once

#include "database/barcode_database.h"
#include "database/database_context.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

// Every record of the barcode database in file order. An open "data" keeps its file locked,
// so it is read through the context's engine while it is open.
inline std::vector<std::vector<database::FieldValue>>
stored_records(database::DatabaseContext& context, const std::filesystem::path& program_folder) {
    database::RecordFileEngine own;
    const bool in_use = context.engine.is_open(database::kBarcodeAlias);
    database::RecordFileEngine& engine = in_use ? context.engine : own;
    // The shared engine is switched to the barcode alias. When the database is not open there, a
    // failed open of the file yields no records.
    if (in_use)
        engine.set_current_database(database::kBarcodeAlias);
    else if (!engine.open(database::barcode_database_file(program_folder), database::kBarcodeAlias,
                          context.settings.database_password))
        return {};
    std::vector<std::vector<database::FieldValue>> records;
    // Record and field numbers start at 1.
    for (int r = 1; r <= engine.record_count(); ++r) {
        engine.go_to_record(r);
        std::vector<database::FieldValue> fields;
        for (int p = 1; p <= engine.field_count(); ++p)
            fields.push_back(*engine.read_field(p));
        records.push_back(std::move(fields));
    }
    return records;
}

inline std::vector<std::string> stored_codes(database::DatabaseContext& context,
                                             const std::filesystem::path& program_folder) {
    std::vector<std::string> codes;
    for (const auto& record : stored_records(context, program_folder))
        codes.push_back(std::get<std::string>(record[database::kCode - 1]));
    return codes;
}

} // namespace test_support
