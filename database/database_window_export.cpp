/*
 * Saves the rows of the database list as an Excel file chosen by the user and opens that file when
 * the export succeeds. ListViewRows adapts the list to the ExportList interface that
 * export_list_view_to_excel reads.
 */
#include "database/database_window.h"

#include "platform/desktop.h"
#include "platform/dialogs.h"

#include <filesystem>

namespace database {
namespace {

const platform::FileDialogRequest kExportDialog{"保存为EXCEL文件", "XLS|*.xls",
                                                ""}; // "通用对话框3"

constexpr int kCodeColumn = 1; // "   条码号码"

// The one place where the export reads the list "超级列表框1": through its row model.
class ListViewRows : public ExportList {
public:
    // Holds only a reference, so it must not outlive the list; below it is a temporary that lives
    // for the export call.
    explicit ListViewRows(const common::RowListView& list) : list_(list) {}
    int column_count() const override { return list_.column_count(); }
    std::string column_title(int column) const override {
        return list_.column_title(column).toStdString();
    }
    int row_count() const override { return list_.row_count(); }
    std::string cell_text(int row, int column) const override {
        return list_.cell_text(row, column).toStdString();
    }
    std::string record_code(int row) const override { return cell_text(row, kCodeColumn); }

private:
    const common::RowListView& list_;
};

} // namespace

void DatabaseWindow::on_database_export_clicked() {
    const std::optional<std::string> chosen = platform::dialogs().save_file(kExportDialog);
    if (!chosen)
        return;
    // A name without an extension gets .xls, so report becomes report.xls; a name with any other
    // extension is kept as typed.
    const std::string file =
        std::filesystem::path(*chosen).has_extension() ? *chosen : *chosen + ".xls";
    if (export_list_view_to_excel(file, excel_application_, excel_workbook_,
                                  ListViewRows(*c_.list)))
        platform::desktop().open_file(file);
}

} // namespace database
