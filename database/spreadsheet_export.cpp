/*
 * Exports the rows of an ExportList to an Excel workbook at a chosen path. Excel, driven by
 * automation, first opens an empty template in a private folder beside the target and writes a
 * text-formatted title row on every sheet needed. Excel is then shut down, and ADO opens the same
 * file as a data source and appends the rows sheet by sheet, at most kRowsPerSheet rows per sheet.
 * Only a complete workbook is renamed onto the chosen file. The private folder and anything left
 * in it are removed at the end, and a failure is shown once, with the user's words and the
 * engine's text.
 */
#include "database/spreadsheet_export.h"

#include "database/ado_connection.h"
#include "database/ado_recordset.h"
#include "database/ado_values.h"
#include "platform/automation/automation.h"
#include "platform/dialogs.h"
#include "platform/workbook/workbook.h"
#include "platform/workbook/workbook_file.h"

#include <QCursor>
#include <QGuiApplication>
#include <QString>

#include <cerrno>
#include <filesystem>

#include <stdlib.h>

namespace database {
namespace {

using automation::call;
using automation::put;

constexpr int kTableSource = 2;

// Why an export failed: what could not be done, in the user's words, and the engine's text.
struct ExportFailure {
    std::string what;
    std::string detail;
};

// The message names the row's barcode, the trimmed column title and the text's length as
// workbook::text_length counts it. It carries no engine text.
ExportFailure too_long_text(const ExportList& list, int row, int column, const std::string& text) {
    return {"条码 " + list.record_code(row) + " 的“" +
                QString::fromStdString(list.column_title(column)).trimmed().toStdString() + "”有 " +
                std::to_string(workbook::text_length(text)) + " 个字符，超过了 Excel 单元格最多 " +
                std::to_string(workbook::kMaxTextLength) + " 个字符的限制。",
            ""};
}

// Shows the wait cursor until the export ends, whichever way it ends.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The export is built in a folder of its own beside the chosen file, made under a name that
// no file had: neither the export nor the workbook's saving, which writes files of its own
// beside the workbook, touches a file of the user's. What it holds goes with it at the end.
class ExportFolder {
public:
    // mkdtemp replaces the six X's with a unique suffix and creates the folder, so the name
    // belongs to no existing file. Example: for C:/out/list.xls the folder is C:/out/~$list.xls.
    // followed by that suffix. On failure errno is kept for the message.
    explicit ExportFolder(const std::filesystem::path& chosen) : chosen_(chosen) {
        std::string pattern =
            (chosen.parent_path() / ("~$" + chosen.filename().string() + ".XXXXXX")).string();
        if (mkdtemp(pattern.data()) != nullptr)
            path_ = pattern;
        else
            error_ = std::error_code(errno, std::generic_category());
    }
    ~ExportFolder() {
        std::error_code ignored;
        // Only a folder this object made is removed, with all it holds. Errors are dropped, since
        // the export's result is already decided by then.
        if (!path_.empty())
            std::filesystem::remove_all(path_, ignored);
    }
    ExportFolder(const ExportFolder&) = delete;
    ExportFolder& operator=(const ExportFolder&) = delete;

    bool made() const { return !path_.empty(); }
    const std::error_code& error() const { return error_; }

    // The workbook inside, named with the ".xls" ending the workbook provider needs.
    std::filesystem::path workbook() const {
        std::string name = chosen_.filename().string();
        // Example: "report.xlsx" becomes "report.xlsx.xls" inside the folder, while "report.xls"
        // stays as it is. The final rename still uses the chosen name.
        if (get_file_extension(name) != "xls")
            name += ".xls";
        return path_ / name;
    }

private:
    std::filesystem::path chosen_;
    std::filesystem::path path_;
    std::error_code error_;
};

int sheets_needed(int rows) {
    // An empty list still gets one sheet for its titles. One row more than kRowsPerSheet needs two
    // sheets.
    return std::max(1, (rows + kRowsPerSheet - 1) / kRowsPerSheet);
}

std::string sheet_name(int sheet) {
    return "Sheet" + std::to_string(sheet);
}

// The current sheet becomes sheet `number` (1-based), added when the workbook has fewer.
bool select_sheet(ExcelWorkbookComponent& workbook, int number) {
    const automation::ObjectRef sheets = object_of(call(workbook.workbook, "Sheets"));
    // At most one sheet is added per call, so sheets must be selected in order 1, 2, 3, as both
    // callers do.
    if (saturating_int(read_real(sheets, "Count")) < number)
        call(sheets, "Add");
    workbook.current_sheet = object_of(call(sheets, "Item", {sheet_name(number)}));
    return workbook.current_sheet != nullptr;
}

bool write_titles(ExcelWorkbookComponent& workbook, const ExportList& list) {
    for (int i = 1; i <= list.column_count(); ++i) {
        // Example: column 1 gives A1 and column 28 gives AB1. The cell is formatted as text ("@")
        // before its title goes in.
        const std::string cell = get_column_letters(i) + "1";
        const automation::ObjectRef range =
            object_of(call(workbook.current_sheet, "Range", {cell, cell}));
        if (!put(range, "NumberFormatLocal", "@") || !put(range, "Value", list.column_title(i - 1)))
            return false;
    }
    return true;
}

// Adds the rows of one sheet through ADO, the recordset on that sheet. A text longer than a
// cell holds ends the export before it reaches the workbook.
bool add_sheet_rows(AdoConnection& connection, AdoRecordset& recordset, const ExportList& list,
                    int sheet, ExportFailure& failure) {
    // Set first so that every early return carries a message. A text that is too long replaces it.
    failure = {"无法写入数据行。", ""};
    recordset.recordset_set_connection(connection);
    if (!recordset.recordset_open("[" + sheet_name(sheet) + "$]", kTableSource))
        return false;
    recordset.recordset_move_first();
    // Sheet s holds the list rows from (s-1)*kRowsPerSheet up to kRowsPerSheet more, or up to the
    // end of the list.
    const int first = (sheet - 1) * kRowsPerSheet;
    const int end = std::min(list.row_count(), first + kRowsPerSheet);
    const int columns = list.column_count();
    for (int r = first; r < end; ++r) {
        if (!recordset.recordset_add_new())
            return false;
        for (int c = 0; c < columns; ++c) {
            const std::string text = list.cell_text(r, c);
            // Checked before writing, so the user learns which barcode and column are too long
            // instead of getting the provider's error.
            if (!workbook::fits_text_cell(text)) {
                failure = too_long_text(list, r, c, text);
                return false;
            }
            // Fields are addressed by position, so field c receives the list's column c.
            if (!recordset.recordset_write_text({.index = c}, text))
                return false;
        }
    }
    return recordset.recordset_update() && recordset.recordset_close();
}

// Excel's part: the template, then the text-formatted titles on every sheet the rows need.
bool write_title_rows(const std::string& file, ExcelWorkbookComponent& workbook,
                      const ExportList& list, ExportFailure& failure) {
    // The template is a fresh empty workbook, since Excel only opens an existing file here.
    if (!write_export_workbook_template(file, failure.detail)) {
        failure.what = "无法写入工作簿文件 " + file + "。";
        return false;
    }
    bool written = open_export_workbook(file, workbook);
    // Stops at the first sheet that cannot be selected or given titles.
    for (int sheet = 1; written && sheet <= sheets_needed(list.row_count()); ++sheet)
        written = select_sheet(workbook, sheet) && write_titles(workbook, list);
    if (written) {
        // Saved through Excel before ADO opens the file, so that the file on disk holds the title
        // rows.
        call(workbook.workbook, "Save");
        written = no_error();
    }
    // Any failure after the template reports the automation's last error as its detail.
    if (!written)
        failure = {"无法写入标题行。", automation::last_error()};
    return written;
}

bool add_rows(const std::string& file, const ExportList& list, ExportFailure& failure) {
    AdoConnection connection;
    AdoRecordset recordset;
    connection.connection_init();
    recordset.recordset_init();
    bool written = connection.connection_open_excel(file);
    if (!written)
        failure = {"无法打开工作簿的数据连接。", connection.connection_get_last_error()};
    // The loop stops at the first sheet that fails, keeping that sheet's failure.
    for (int sheet = 1; written && sheet <= sheets_needed(list.row_count()); ++sheet) {
        written = add_sheet_rows(connection, recordset, list, sheet, failure);
        // An ADO failure that has no text of its own takes the automation's last error instead.
        if (!written && failure.detail.empty())
            failure.detail = automation::last_error();
    }
    // Both objects are destroyed on every path, after the rows and before or after the close
    // below.
    recordset.recordset_destroy();
    if (written && !connection.connection_close()) { // the workbook file is written here
        written = false;
        failure = {"无法保存工作簿文件。", connection.connection_get_last_error()};
    }
    connection.connection_destroy();
    return written;
}

// The user's words first, the engine's text on the next line.
void report_failure(const ExportFailure& failure) {
    std::string text = "导出报表失败：" + failure.what;
    if (!failure.detail.empty())
        text += "\n" + failure.detail;
    platform::dialogs().message_box(text, "Zorvik:", platform::kError);
}

} // namespace

bool export_list_view_to_excel(const std::string& file, ExcelApplicationComponent& application,
                               ExcelWorkbookComponent& workbook, const ExportList& list) {
    const WaitCursor wait;
    // start_excel shows its own message, so nothing more is reported here.
    if (!start_excel(application, workbook))
        return false;
    // The folder lives until return, so after a good rename it removes only what Excel and ADO
    // left beside the workbook.
    const ExportFolder folder(file);
    const std::filesystem::path temporary = folder.workbook();
    ExportFailure failure;
    bool titled = false;
    if (folder.made())
        titled = write_title_rows(temporary.string(), workbook, list, failure);
    else
        failure = {"无法写入工作簿文件 " + file + "。", folder.error().message()};
    // Excel is closed even when the titles failed, so it does not hold the file while ADO writes
    // it.
    close_export_workbook(workbook, application);
    // Rows are added only after the titles; otherwise the first failure's text is kept.
    bool written = titled && add_rows(temporary.string(), list, failure);
    if (written) {
        std::error_code e;
        // The folder sits in the target's own directory, so the rename moves the finished workbook
        // without leaving that directory.
        std::filesystem::rename(temporary, file, e);
        written = !e;
        if (e)
            failure = {"无法用导出的工作簿替换文件 " + file + "。", e.message()};
    }
    if (!written)
        report_failure(failure);
    return written;
}

bool start_excel(ExcelApplicationComponent& application, ExcelWorkbookComponent& workbook) {
    // Without Excel installed, create_object gives nothing and the user is told so here.
    application.application = automation::create_object("Excel.Application");
    if (!application.application) {
        platform::dialogs().message_box("您的计算机上没有EXCEL程序", "信息：", platform::kPlain);
        return false;
    }
    // Excel runs hidden. The workbook added here is closed, with all others, by
    // close_export_workbook.
    put(application.application, "Visible", false);
    workbook.application = application.application;
    const automation::ObjectRef workbooks = object_of(call(application.application, "Workbooks"));
    workbook.workbook = object_of(call(workbooks, "Add"));
    workbook.current_sheet =
        object_of(call(object_of(call(workbook.workbook, "Sheets")), "Item", {1}));
    return true;
}

bool open_export_workbook(const std::string& file, ExcelWorkbookComponent& workbook) {
    const automation::ObjectRef workbooks = object_of(call(workbook.application, "Workbooks"));
    // Opens the template as the workbook to give titles to, and makes its first sheet current and
    // active.
    workbook.workbook = object_of(call(workbooks, "Open", {file}));
    if (!workbook.workbook)
        return false;
    call(workbook.workbook, "Activate");
    workbook.current_sheet =
        object_of(call(object_of(call(workbook.workbook, "Sheets")), "Item", {1}));
    call(workbook.current_sheet, "Activate");
    return no_error();
}

void close_export_workbook(ExcelWorkbookComponent& workbook,
                           ExcelApplicationComponent& application) {
    // Workbooks.Close closes every open workbook, including the one start_excel added. The
    // component is then reset so that no stale reference remains, and Excel is told to quit.
    call(object_of(call(application.application, "Workbooks")), "Close");
    workbook = ExcelWorkbookComponent{};
    call(application.application, "Quit");
    application.application.reset();
}

std::string get_column_letters(int column) {
    std::string letters;
    // Columns are counted in base 26 with no zero digit, so n-1 makes A stand for 1. Example: 28
    // gives 27%26=1, "B"; then n=27/26=1 gives "A", for "AB". A column of 0 or less gives an empty
    // text.
    for (int n = column; n > 0; n = (n - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    return letters;
}

bool write_export_workbook_template(const std::string& file, std::string& error) {
    return workbook::save_workbook(file, workbook::empty_workbook(), error);
}

} // namespace database
