#pragma once

#include "database/record_fields.h"

#include <filesystem>

// The files of the barcode database below the program folder and the layout of its records.

namespace database {

// Field positions of a barcode record.
enum BarcodeField : int {
    kProductNumber = 1,
    kCode = 2,
    kSymbolTypeText = 3,
    kManufacturerCode = 4,
    kProductName = 5,
    kOrigin = 6,
    kGrade = 7,
    kQuantity = 8,
    kEntryDate = 9,
    kRetailPrice = 10,
    kWholesalePrice = 11,
    kRemark = 12,
    kPictureName = 13,
    kRenminbi = 14,
};

inline constexpr int kBarcodeFieldCount = 14;
inline constexpr const char* kBarcodeAlias = "data";
inline constexpr const char* kCodeIndexName = "条码号码";
// What the windows say when the barcode database does not open.
inline constexpr const char* kDatabaseOpenFailedText =
    "条码库文件打开失败或丢失，请检查或重新安装本软件！";

const FieldList& barcode_fields();

// Paths of the files, each built below the given program folder.
std::filesystem::path barcode_database_file(const std::filesystem::path& program_folder);
std::filesystem::path barcode_index_file(const std::filesystem::path& program_folder);
std::filesystem::path query_result_file(const std::filesystem::path& program_folder);
std::filesystem::path sort_temp_file(const std::filesystem::path& program_folder);
std::filesystem::path picture_folder(const std::filesystem::path& program_folder);

// The search's results and the sort's output exist only while those run: removes what a
// killed one left.
void remove_temporary_databases(const std::filesystem::path& program_folder);

// Writes the empty barcode database, its index file and the picture folder, protected with
// the password; an existing database is left as it is. False when a file cannot be written.
bool make_delivered_files(const std::filesystem::path& program_folder, const std::string& password);

} // namespace database
