#pragma once

#include "platform/workbook/workbook.h"

#include <filesystem>
#include <optional>
#include <string>

// Excel 97-2003 workbook files (".xls"): our BIFF8 records in a compound file.

namespace workbook {

// Writes the workbook to a temporary file beside `file` and renames it over `file`, so an
// existing file stays as it was when writing fails. False with a reason.
bool save_workbook(const std::filesystem::path& file, const Workbook& book, std::string& error);

// None with a reason when the file is missing, damaged or no BIFF8 workbook.
std::optional<Workbook> load_workbook(const std::filesystem::path& file, std::string& error);

} // namespace workbook
