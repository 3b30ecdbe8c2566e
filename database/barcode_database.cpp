/*
 * Defines the barcode record layout and the paths of the database's files below the program
 * folder, and builds the files a fresh install needs. The path helpers only join names.
 * make_delivered_files creates the index and picture folders. It writes the index file only when
 * it is absent, then creates the record file only when that is absent, so an existing database
 * keeps its records.
 */
#include "database/barcode_database.h"

#include "database/index_file.h"
#include "database/record_file.h"

#include <system_error>

namespace database {

namespace fs = std::filesystem;

const FieldList& barcode_fields() {
    // Built once on first use and shared by every caller. The order gives the BarcodeField
    // positions: position n is element n-1, for 14 entries, matching kBarcodeFieldCount.
    static const FieldList fields{
        {"产品编号", FieldType::kText, 30}, {"条码号码", FieldType::kText, 20},
        {"条码类型", FieldType::kText, 10}, {"厂商识别代码", FieldType::kText, 20},
        {"产品名称", FieldType::kText, 60}, {"产品产地", FieldType::kText, 60},
        {"等级", FieldType::kText, 20},     {"数量", FieldType::kText, 20},
        {"进库日期", FieldType::kText, 20}, {"零售价格", FieldType::kText, 20},
        {"批发价格", FieldType::kText, 20}, {"备注", FieldType::kText, 1000},
        {"产品图片", FieldType::kText, 60}, {"币种", FieldType::kLogic, 1},
    };
    return fields;
}

fs::path barcode_database_file(const fs::path& program_folder) {
    return program_folder / "data" / "data.edb";
}

fs::path barcode_index_file(const fs::path& program_folder) {
    return program_folder / "data" / "enx" / "条码号码.enx";
}

fs::path query_result_file(const fs::path& program_folder) {
    return program_folder / "data" / "datatemp.edb";
}

fs::path sort_temp_file(const fs::path& program_folder) {
    return program_folder / "data" / "Dtemp.edb";
}

fs::path picture_folder(const fs::path& program_folder) {
    return program_folder / "data" / "pic";
}

void remove_temporary_databases(const fs::path& program_folder) {
    remove_record_file(query_result_file(program_folder));
    remove_record_file(sort_temp_file(program_folder));
}

bool make_delivered_files(const fs::path& program_folder, const std::string& password) {
    std::error_code error;
    fs::create_directories(barcode_index_file(program_folder).parent_path(), error);
    fs::create_directories(picture_folder(program_folder), error);
    if (error)
        return false;
    const fs::path index = barcode_index_file(program_folder);
    // An existing index file is kept. Otherwise it is written naming the code index and the code
    // field, element kCode-1 because positions count from 1.
    if (!fs::exists(index, error) &&
        !write_index_file(index, {kCodeIndexName, barcode_fields()[kCode - 1].name}))
        return false;
    const fs::path file = barcode_database_file(program_folder);
    // An existing record file ends the call as success without being opened or checked, so the
    // password is used only for a new file.
    if (fs::exists(file, error))
        return true;
    return RecordFile::create(file, barcode_fields(), password);
}

} // namespace database
