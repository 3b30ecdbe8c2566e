#pragma once

#include "database/database_context.h"
#include "database/database_window_controls.h"
#include "database/spreadsheet_export.h"

#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <string>
#include <string_view>
#include <vector>

namespace database {

// How a filling of the list goes: which label the progress window shows, whether the window
// is disabled and events are processed meanwhile, and which status closes it.
enum class ListLoad { kWindowCreated, kReload, kRestoreRefill, kSearchResults };

// The management window of the barcode database: the record form above the list of records.
// Handlers keep the names the system gives them; each concern lives in its own file.
class DatabaseWindow : public QWidget {
    Q_OBJECT
public:
    // `main_window` is minimised while this window is open and restored when it closes; it
    // may be null.
    DatabaseWindow(DatabaseContext& context, QWidget* main_window);

    DatabaseControls& controls() { return c_; }
    QMenu& context_menu() { return context_menu_; }

    // Opening and frame (database_window.cpp)
    void on_database_window_created();
    void on_database_close_clicked();
    void on_database_minimise_clicked();
    void on_database_type_selected();
    void on_database_list_right_clicked();

    // The list (database_window_list.cpp)
    void load_database_list(ListLoad variant);
    void fill_database_list_row(int row);
    void write_count_status();

    // The record view and navigation (database_window_record.cpp)
    void show_current_record();
    void on_database_list_clicked();
    void on_database_list_key_pressed(int key_code);

    // The export (database_window_export.cpp)
    void on_database_export_clicked();

    static constexpr int kKeyUp = 38;
    static constexpr int kKeyDown = 40;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void prepare_controls();
    void connect_frame_handlers();
    void set_status(const std::string& text);
    struct ListRow {
        std::vector<std::string> texts;
        std::vector<std::string_view> views;
    };
    void read_list_row(ListRow& row);
    bool find_code_of_row(int row);
    void show_picture_of(const std::string& code);
    void show_no_picture();

    DatabaseContext& context_;
    QPointer<QWidget> main_window_;
    QWidget* form_;
    DatabaseControls c_;
    QMenu context_menu_;
    ExcelApplicationComponent excel_application_; // "Excel程序1"
    ExcelWorkbookComponent excel_workbook_;       // "Excel工作簿1"
};

// Builds the window and runs its created handler; null when the barcode database could not
// be opened (the user was told, and the window is gone).
DatabaseWindow* load_database_window(DatabaseContext& context, QWidget* main_window);

} // namespace database
