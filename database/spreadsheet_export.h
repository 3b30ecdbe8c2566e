#pragma once

#include "platform/automation/variant.h"

#include <string>

// The database window's export of its list into an Excel 97-2003 workbook: Excel writes the
// text-formatted title row, ADO adds the rows through the Jet "Excel 8.0" provider.

namespace database {

// The list as the export reads it: column titles and cell texts as the list shows them.
class ExportList {
public:
    virtual ~ExportList() = default;
    virtual int column_count() const = 0;
    virtual std::string column_title(int column) const = 0; // 0-based
    virtual int row_count() const = 0;
    virtual std::string cell_text(int row, int column) const = 0; // 0-based
    // The code of the record a row shows, which names the row to the user.
    virtual std::string record_code(int row) const = 0;
};

// "Excel程序1": the Excel application, when one runs.
struct ExcelApplicationComponent {
    automation::ObjectRef application;
};

// "Excel工作簿1": the workbook attached to the application and its current sheet.
struct ExcelWorkbookComponent {
    automation::ObjectRef application;
    automation::ObjectRef workbook;
    automation::ObjectRef current_sheet;
};

// Data rows of one sheet below its title row.
constexpr int kRowsPerSheet = 65535;

// Writes the list to `file` (replacing any file of that name only when the export is
// complete) and answers whether it did; no other file is changed. "No Excel" and a failing
// step are reported in boxes.
bool export_list_view_to_excel(const std::string& file, ExcelApplicationComponent& application,
                               ExcelWorkbookComponent& workbook, const ExportList& list);

bool start_excel(ExcelApplicationComponent& application, ExcelWorkbookComponent& workbook);
bool open_export_workbook(const std::string& file, ExcelWorkbookComponent& workbook);
void close_export_workbook(ExcelWorkbookComponent& workbook,
                           ExcelApplicationComponent& application);

// Spreadsheet column letters in upper case: 1 "A", 26 "Z", 27 "AA", 60 "BH", 256 "IV".
std::string get_column_letters(int column);

// "ExportWorkbookTemplate": our writer's empty workbook with "Sheet1" to "Sheet3".
bool write_export_workbook_template(const std::string& file, std::string& error);

} // namespace database
