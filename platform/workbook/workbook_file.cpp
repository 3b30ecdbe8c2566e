/*
 * Saves and loads ".xls" files. Saving checks every sheet against the format's limits, builds the
 * BIFF8 stream, writes it into a compound file beside the target and renames that over the target.
 * Loading reads the "Workbook" stream back and passes it to the BIFF8 reader, whose errors come
 * back through the same error string.
 */
#include "platform/workbook/workbook_file.h"

#include "platform/workbook/biff8_reader.h"
#include "platform/workbook/biff8_writer.h"
#include "platform/workbook/compound_file.h"

#include <system_error>

namespace workbook {
namespace {

constexpr const char* kWorkbookStream = "Workbook";

// A reason when the sheet holds more than the file format can: more rows or columns, or a
// text longer than a cell's count of characters can say.
std::optional<std::string> overfull(const Sheet& sheet) {
    // Only the first reason found is returned. Size limits are checked before any text, then texts
    // row by row, reported with 1-based row and column numbers.
    if (sheet.row_count() > kMaxRows || sheet.column_count() > kMaxColumns)
        return "the sheet " + sheet.name + " holds more cells than a workbook sheet can";
    for (int r = 0; r < sheet.row_count(); ++r)
        for (std::size_t c = 0; c < sheet.rows[r].size(); ++c)
            if (const auto* text = std::get_if<std::string>(&sheet.rows[r][c].value);
                text != nullptr && !fits_text_cell(*text))
                return "the text in row " + std::to_string(r + 1) + ", column " +
                       std::to_string(c + 1) + " of the sheet " + sheet.name + " has " +
                       std::to_string(text_length(*text)) + " characters, more than the " +
                       std::to_string(kMaxTextLength) + " of a workbook cell";
    return std::nullopt;
}

} // namespace

bool save_workbook(const std::filesystem::path& file, const Workbook& book, std::string& error) {
    for (const Sheet& sheet : book.sheets) {
        if (const std::optional<std::string> reason = overfull(sheet)) {
            error = *reason;
            return false;
        }
    }
    // "book.xls" is first written as "book.xls.saving", so a failed write leaves the old file
    // untouched; the partial file is then removed.
    std::filesystem::path temporary = file;
    temporary += ".saving";
    if (!write_compound_stream(temporary, kWorkbookStream, biff8_workbook_stream(book), error)) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return false;
    }
    std::error_code e;
    std::filesystem::rename(temporary, file, e);
    // The reason is built from e before remove reuses e for its own result.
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
