#pragma once

#include "database/barcode_database.h"
#include "database/record_file_engine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace database::testing {

// A barcode record with the given fields (by position); the others hold their empty value.
inline std::vector<FieldValue> barcode_record(const std::map<int, FieldValue>& fields) {
    std::vector<FieldValue> values;
    for (int p = 1; p <= kBarcodeFieldCount; ++p) {
        const auto given = fields.find(p);
        values.push_back(given != fields.end() ? given->second
                                               : empty_value(barcode_fields()[p - 1].type));
    }
    return values;
}

// The delivered files of a program folder with these records in the barcode database.
inline void make_barcode_folder(const std::filesystem::path& program_folder,
                                const std::string& password,
                                const std::vector<std::vector<FieldValue>>& records) {
    ASSERT_TRUE(make_delivered_files(program_folder, password));
    RecordFileEngine engine;
    ASSERT_TRUE(engine.open(barcode_database_file(program_folder), kBarcodeAlias, password,
                            {barcode_index_file(program_folder)}));
    for (const auto& record : records)
        ASSERT_TRUE(engine.add_record(record));
}

// Field `position` of every record of the barcode database, in file order; empty when the
// database does not open.
inline std::vector<std::string> stored_column(const std::filesystem::path& program_folder,
                                              const std::string& password, int position) {
    RecordFileEngine engine;
    std::vector<std::string> column;
    if (!engine.open(barcode_database_file(program_folder), kBarcodeAlias, password,
                     {barcode_index_file(program_folder)}))
        return column;
    for (bool on = engine.go_to_first(); on && engine.record_number() <= engine.record_count();
         on = engine.skip()) {
        const auto value = engine.read_field(position);
        if (const auto* text = value ? std::get_if<std::string>(&*value) : nullptr)
            column.push_back(*text);
        else
            column.push_back(value && std::get<bool>(*value) ? "true" : "false");
    }
    return column;
}

} // namespace database::testing
