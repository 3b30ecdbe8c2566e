#include "platform/workbook/workbook_file.h"

#include "platform/workbook/biff8_reader.h"
#include "platform/workbook/biff8_writer.h"
#include "platform/workbook/compound_file.h"

#include <system_error>

namespace workbook {
namespace {

constexpr const char* kWorkbookStream = "Workbook";

} // namespace

bool save_workbook(const std::filesystem::path& file, const Workbook& book, std::string& error) {
    for (const Sheet& sheet : book.sheets) {
        if (sheet.row_count() > kMaxRows || sheet.column_count() > kMaxColumns) {
            error = "the sheet " + sheet.name + " holds more cells than a workbook sheet can";
            return false;
        }
    }
    std::filesystem::path temporary = file;
    temporary += ".saving";
    if (!write_compound_stream(temporary, kWorkbookStream, biff8_workbook_stream(book), error)) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return false;
    }
    std::error_code e;
    std::filesystem::rename(temporary, file, e);
    if (e) {
        error = "the workbook could not replace " + file.string() + ": " + e.message();
        std::filesystem::remove(temporary, e);
        return false;
    }
    return true;
}

std::optional<Workbook> load_workbook(const std::filesystem::path& file, std::string& error) {
    const std::optional<std::string> stream = read_compound_stream(file, kWorkbookStream, error);
    if (!stream)
        return std::nullopt;
    return read_biff8_workbook(*stream, error);
}

} // namespace workbook
