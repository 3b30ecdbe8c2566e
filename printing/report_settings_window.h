#pragma once

#include "platform/dialogs.h"
#include "printing/report_request.h"
#include "printing/report_settings_controls.h"

#include <QMenu>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

// The report settings: what and how to print, restored from and saved to the registry, and the
// formula columns of this setup.

namespace printing {

class ReportSettingsWindow : public QWidget {
    Q_OBJECT
public:
    ReportSettingsWindow();

    ReportSettingsControls& controls() { return c_; }
    QMenu& context_menu() { return context_menu_; }
    // g_custom_columns: lives as long as this window.
    std::vector<FormulaColumn>& custom_columns() { return custom_columns_; }
    const platform::FontChoice& title_font() const { return title_font_; }

    void on_report_settings_window_created();
    void on_report_settings_preview_clicked();
    // The checks of the preview in their order, saving the settings among them; the request of
    // the settings, or nothing after a refusal (its box shown, its page selected).
    std::optional<ReportRequest> read_report_request();
    void on_report_settings_cancel_clicked() { close(); }
    void on_report_settings_title_font_clicked();
    void on_report_settings_tab_changed(int page);
    void rebuild_statistics_columns();

    void on_report_settings_default_colours_clicked();
    void on_report_settings_builtin_colours_clicked();
    void on_report_settings_custom_row_colours_clicked();
    void on_report_settings_custom_column_colours_clicked();
    void on_report_settings_no_totals_clicked() { enable_statistics(false); }
    void on_report_settings_totals_clicked() { enable_statistics(false); }
    void on_report_settings_statistics_clicked() { enable_statistics(true); }
    void on_report_settings_print_select_all_clicked();
    void on_report_settings_statistics_select_all_clicked();

    // Formula columns (formula_window.cpp opens the add and edit windows)
    void on_report_settings_add_formula_clicked();
    void on_report_settings_custom_list_right_clicked(const QPoint& at);
    void on_report_settings_modify_formula_selected();
    void on_report_settings_delete_column_selected();
    bool column_name_exists(const std::string& name) const;
    // The checked print columns' texts, in order.
    std::vector<std::string> checked_print_columns() const;

    // Shown again on page 0 after the user declined a scaled print.
    void show_again();

private:
    void connect_handlers();
    void draw_line_style_pictures();
    void restore_settings();
    void save_settings();
    bool refuse(const char* text, int style, const char* caption, int page, QWidget* focus);
    void enable_statistics(bool enabled);
    void enable_pickers(const std::array<common::ColourPicker*, 3>& pickers, bool enabled);
    void fill_checked_print_columns_into_statistics();

    QWidget* form_;
    ReportSettingsControls c_;
    QMenu context_menu_;
    QAction* modify_action_;
    QAction* delete_action_;
    std::vector<FormulaColumn> custom_columns_;
    platform::FontChoice title_font_; // "选择字体对话框": "宋体" 16 points, black
};

// The only entry of the report module: the list view `list` of `window` prints. A second call
// while the settings window is open brings that window forward as it stands.
ReportSettingsWindow* open_report_settings_for_list(QWidget* window, QAbstractItemView* list,
                                                    const std::string& title,
                                                    const std::string& header,
                                                    const std::string& footer,
                                                    const std::string& remark);

} // namespace printing
