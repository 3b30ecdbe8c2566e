#pragma once

#include "database/database_context.h"
#include "database/database_window_controls.h"
#include "database/main_window_link.h"
#include "database/progress_window.h"
#include "database/sort_window.h"
#include "database/spreadsheet_export.h"
#include "database/zip_facility.h"
#include "platform/events.h"

#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace database {

// How a filling of the list goes: which label the progress window shows, whether the window
// is disabled and events are processed meanwhile, and which status closes it.
enum class ListLoad { kWindowCreated, kReload, kRestoreRefill, kSearchResults };
struct ListLoadRules;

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

    // Clearing, reloading, sorting, backup and restore (database_window_tools.cpp)
    void on_database_clear_all_selected();
    void on_database_reload_selected();
    void on_database_sort_clicked();
    void on_database_backup_clicked();
    void on_database_restore_clicked();
    void on_database_zip_compress_progress(int position);
    void on_database_zip_extract_progress(int position);
    // The open sort window, null when none is open.
    SortWindow* sort_window() { return sort_window_.data(); }
    ProgressWindow* zip_progress_window() { return zip_progress_.get(); }
    // The export (database_window_export.cpp)
    void on_database_export_clicked();

    static constexpr int kKeyUp = 38;
    static constexpr int kKeyDown = 40;

    // Administrator tools and codes from the main window (database_window_admin.cpp)
    void on_database_change_login_password_clicked();
    void on_database_change_query_password_clicked();
    // Writes the code into the number box and selects the type, without running the type
    // handler that would empty the box.
    void prefill_code(const std::string& code, int type_index);

    // Codes of the batch list as records (database_window_batch_add.cpp)
    void add_batch_codes(const std::vector<BatchRow>& rows, int checked_rows);

    // Record editing (database_window_editing.cpp)
    void on_database_add_clicked();
    void on_database_modify_clicked();
    void on_database_delete_clicked();
    void on_database_set_picture_clicked();

    // Searching (database_window_search.cpp)
    void search_records_by_field(const std::string& field_name, const std::string& search_text);
    void on_database_search_product_number_clicked();
    void on_database_search_product_name_clicked();
    void on_database_search_origin_clicked();
    void on_database_search_grade_clicked();
    void on_database_search_quantity_clicked();
    void on_database_search_entry_date_clicked();
    void on_database_search_retail_price_clicked();
    void on_database_search_missing_price_clicked();
    void on_database_find_number_clicked();
    void on_database_number_key_pressed(int key_code);
    void on_database_number_char_input(int character);

    // Printing labels and reports (database_window_print.cpp)
    void on_database_print_code_clicked();
    void on_database_print_report_clicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void prepare_controls();
    void connect_frame_handlers();
    void set_status(const std::string& text);
    // The cells of one row, valid until the engine moves on.
    struct ListRow {
        std::string retail_price;
        std::string wholesale_price;
        std::vector<std::string_view> views;
    };
    void read_list_row(ListRow& row);
    int append_list_rows(const ListLoadRules& rules, QProgressBar* bar);
    bool closed_ = false; // closed: a load that held back the deletion then deletes it
    bool find_code_of_row(int row);
    void show_picture_of(const std::string& code);
    void show_no_picture();

    // Administrator tools and the batch add
    void connect_admin_handlers();
    void append_batch_row(const BatchRow& row, const std::string& date);

    // Record editing and searching
    void connect_editing_handlers();
    void connect_search_handlers();
    void connect_print_handlers();
    std::vector<FieldValue> record_from_form() const;
    // The date of "进库日期" as date-only text.
    std::string entry_date_text() const;
    // True when the code passes its check, or the user confirms it anyway.
    bool code_accepted(const char* question) const;
    void remove_picture_of(const std::string& code);
    void remove_named_picture(const std::string& name);
    // Field 13 of a record added from the form; copies the chosen picture under its code.
    std::string picture_of_added_record() const;
    // True when a record of "data" has this picture name in field 13.
    bool picture_named_by_a_record(const std::string& name);
    void show_found_record();
    // Selects the row (none for -1), scrolls it into view and gives the list the focus
    // (database_window_rows.cpp).
    void select_list_row(int row);

    // The picture that "设置图片" copied into the picture folder for the record in the form;
    // none once the form shows or stores a record. A picture the form only shows belongs to
    // the record shown, so only a chosen one goes with an added record.
    struct ChosenPicture {
        std::string file_name;
        std::string extension;
    };
    std::optional<ChosenPicture> chosen_picture_;

    DatabaseContext& context_;
    QPointer<QWidget> main_window_;
    QWidget* form_;
    DatabaseControls c_;
    QMenu context_menu_;

    // Clearing, reloading, sorting, backup and restore
    void connect_tool_handlers();
    void show_zip_progress(const char* label, int position);
    bool reopen_barcode_database();
    QPointer<SortWindow> sort_window_;
    std::unique_ptr<ProgressWindow> zip_progress_;
    // Paints the progress while the data folder is packed or unpacked; the user's input waits.
    platform::PendingEventsPump zip_events_{platform::UserInput::kHeldBack};
    ZipFacility zip_;
    ExcelApplicationComponent excel_application_; // "Excel程序1"
    ExcelWorkbookComponent excel_workbook_;       // "Excel工作簿1"
};

// What every failed write of a record or password tells the user.
inline constexpr const char* kWriteFailedText = "条码库文件写入失败，资料没有保存！";

// Builds the window and runs its created handler; null when the barcode database could not
// be opened (the user was told, and the window is gone).
DatabaseWindow* load_database_window(DatabaseContext& context, QWidget* main_window);

} // namespace database
