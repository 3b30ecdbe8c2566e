#include "database/spreadsheet_export.h"

#include "database/ado_connection.h"
#include "database/ado_recordset.h"
#include "database/ado_values.h"
#include "platform/automation/automation.h"
#include "platform/dialogs.h"
#include "platform/workbook/workbook_file.h"

#include <QCursor>
#include <QGuiApplication>

#include <filesystem>

namespace database {
namespace {

using automation::call;
using automation::put;

constexpr int kTableSource = 2;

// Shows the wait cursor until the export ends, whichever way it ends.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The export is built beside the chosen file under a name that keeps the ".xls" ending the
// workbook provider needs.
std::filesystem::path temporary_beside(const std::filesystem::path& chosen) {
    std::string name = chosen.filename().string();
    if (get_file_extension(name) != "xls")
        name += ".xls";
    return chosen.parent_path() / ("~$" + name);
}

int sheets_needed(int rows) {
    return std::max(1, (rows + kRowsPerSheet - 1) / kRowsPerSheet);
}

std::string sheet_name(int sheet) {
    return "Sheet" + std::to_string(sheet);
}

// The current sheet becomes sheet `number` (1-based), added when the workbook has fewer.
bool select_sheet(ExcelWorkbookComponent& workbook, int number) {
    const automation::ObjectRef sheets = object_of(call(workbook.workbook, "Sheets"));
    if (saturating_int(read_real(sheets, "Count")) < number)
        call(sheets, "Add");
    workbook.current_sheet = object_of(call(sheets, "Item", {sheet_name(number)}));
    return workbook.current_sheet != nullptr;
}

bool write_titles(ExcelWorkbookComponent& workbook, const ExportList& list) {
    for (int i = 1; i <= list.column_count(); ++i) {
        const std::string cell = get_column_letters(i) + "1";
        const automation::ObjectRef range =
            object_of(call(workbook.current_sheet, "Range", {cell, cell}));
        if (!put(range, "NumberFormatLocal", "@") || !put(range, "Value", list.column_title(i - 1)))
            return false;
    }
    return true;
}

// Adds the rows of one sheet through ADO, the recordset on that sheet.
bool add_sheet_rows(AdoConnection& connection, AdoRecordset& recordset, const ExportList& list,
                    int sheet) {
    recordset.recordset_set_connection(connection);
    if (!recordset.recordset_open("[" + sheet_name(sheet) + "$]", kTableSource))
        return false;
    recordset.recordset_move_first();
    const int first = (sheet - 1) * kRowsPerSheet;
    const int end = std::min(list.row_count(), first + kRowsPerSheet);
    const int columns = list.column_count();
    for (int r = first; r < end; ++r) {
        if (!recordset.recordset_add_new())
            return false;
        for (int c = 0; c < columns; ++c)
            if (!recordset.recordset_write_text({.index = c}, list.cell_text(r, c)))
                return false;
    }
    return recordset.recordset_update() && recordset.recordset_close();
}

// Excel's part: the template, then the text-formatted titles on every sheet the rows need.
bool write_title_rows(const std::string& file, ExcelWorkbookComponent& workbook,
                      const ExportList& list, std::string& error) {
    if (!write_export_workbook_template(file, error))
        return false;
    bool written = open_export_workbook(file, workbook);
    for (int sheet = 1; written && sheet <= sheets_needed(list.row_count()); ++sheet)
        written = select_sheet(workbook, sheet) && write_titles(workbook, list);
    if (written) {
        call(workbook.workbook, "Save");
        written = no_error();
    }
    if (!written)
        error = automation::last_error();
    return written;
}

bool add_rows(const std::string& file, const ExportList& list, std::string& error) {
    AdoConnection connection;
    AdoRecordset recordset;
    connection.connection_init();
    recordset.recordset_init();
    bool written = connection.connection_open_excel(file);
    if (!written)
        error = connection.connection_get_last_error();
    for (int sheet = 1; written && sheet <= sheets_needed(list.row_count()); ++sheet) {
        written = add_sheet_rows(connection, recordset, list, sheet);
        if (!written)
            error = automation::last_error();
    }
    recordset.recordset_destroy();
    if (written && !connection.connection_close()) { // the workbook file is written here
        written = false;
        error = connection.connection_get_last_error();
    }
    connection.connection_destroy();
    return written;
}

void report_failure(const std::string& error) {
    platform::dialogs().message_box("导出报表失败：" + error, "Zorvik:", platform::kError);
}

} // namespace

bool export_list_view_to_excel(const std::string& file, ExcelApplicationComponent& application,
                               ExcelWorkbookComponent& workbook, const ExportList& list) {
    const WaitCursor wait;
    if (!start_excel(application, workbook))
        return false;
    const std::filesystem::path temporary = temporary_beside(file);
    std::string error;
    const bool titled = write_title_rows(temporary.string(), workbook, list, error);
    close_export_workbook(workbook, application);
    bool written = titled && add_rows(temporary.string(), list, error);
    if (written) {
        std::error_code e;
        std::filesystem::rename(temporary, file, e);
        written = !e;
        if (e)
            error = "the workbook could not replace " + file + ": " + e.message();
    }
    if (!written) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        report_failure(error);
    }
    return written;
}

bool start_excel(ExcelApplicationComponent& application, ExcelWorkbookComponent& workbook) {
    application.application = automation::create_object("Excel.Application");
    if (!application.application) {
        platform::dialogs().message_box("您的计算机上没有EXCEL程序", "信息：", platform::kPlain);
        return false;
    }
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
    call(object_of(call(application.application, "Workbooks")), "Close");
    workbook = ExcelWorkbookComponent{};
    call(application.application, "Quit");
    application.application.reset();
}

std::string get_column_letters(int column) {
    std::string letters;
    for (int n = column; n > 0; n = (n - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    return letters;
}

bool write_export_workbook_template(const std::string& file, std::string& error) {
    return workbook::save_workbook(file, workbook::empty_workbook(), error);
}

} // namespace database
