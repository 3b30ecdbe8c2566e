#pragma once

#include "database/main_window_link.h"
#include "generation/batch_page_state.h"
#include "generation/code_list_text.h"
#include "generation/main_window_controls.h"
#include "symbols/check_digit_text.h"
#include "symbols/preview_layout.h"
#include "symbols/preview_symbol.h"

#include <QWidget>

namespace generation {

// The generator's start window: single and batch pages, the symbol preview and the frame
// controls. Handlers keep the names the system gives them; each concern lives in its own file.
class MainWindow : public QWidget, public database::MainWindowLink {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    MainControls& controls() { return c_; }
    symbols::PreviewLayout& preview_layout() { return preview_; }

    // Symbol preview (preview_composer.cpp)
    void compose_preview();
    void on_main_preview_clicked();

    // Start-up and frame (main_window_frame.cpp)
    void on_main_window_created();
    void on_main_close_clicked();
    void on_main_window_destroyed();
    void on_main_minimise_clicked();
    void on_main_help_clicked();
    void on_main_about_label_clicked();

    // Label printing (main_window_print.cpp)
    void on_main_print_clicked();
    // Rebuilds the label template from the symbol settings and the last composition.
    void build_label_template();

    // Single-code editor, batch generation and code lists as text (main_window_single.cpp,
    // main_window_batch.cpp, main_window_code_lists.cpp)
    BatchPageState& batch_state() { return batch_; }
    void on_main_type_selected();
    void on_main_digits_changed();
    void on_main_magnification_selected();
    void on_main_apply_height_clicked();
    void on_main_show_digits_clicked();
    void on_main_quiet_zone_marks_clicked();
    void on_main_show_border_clicked();
    void on_main_font_selected();
    void on_main_text_font_selected();
    void on_main_colour_changed();
    void on_main_top_text_changed();
    void on_main_bottom_text_changed();
    void on_main_tab_changed();
    void on_main_save_picture_clicked();
    void on_main_manage_database_clicked();
    void on_main_query_database_clicked();
    void on_main_batch_type_selected();
    void on_main_batch_start_changed();
    void on_main_batch_generate_clicked();
    void on_main_batch_clear_clicked();
    void on_main_batch_list_clicked();
    void on_main_batch_print_clicked();
    void on_main_batch_save_text_clicked();
    void save_checked_codes_as_text(CodeSeparator mode, const std::string& path);
    void on_main_batch_load_text_clicked();
    void load_batch_codes_from_text(const std::string& path);

    // Codes into the barcode database (main_window_database.cpp)
    void on_main_add_to_database_clicked();
    void on_main_batch_add_to_database_clicked();
    QWidget* widget() override { return this; }
    std::string full_code() const override;
    int type_index() const override;
    std::vector<database::BatchRow> batch_rows() const override;
    void print_code_labels(const std::string& full_code) override;

private:
    void prepare_controls();
    void connect_frame_handlers();
    void connect_print_handlers();
    std::string label_code() const;
    void fill_font_lists();

    // Single-code editor and batch page
    void connect_editor_handlers();
    void redraw_when_drawn();
    void show_batch_code_in_editor(const QString& code);
    void generate_batch_codes();
    void report_serial_limit(BatchMode mode);
    void list_generated_codes();
    void fill_batch_list(const std::vector<std::string>& codes, const QString& type_name);
    void fit_batch_code_column();
    std::vector<std::string> checked_batch_codes() const;
    void uncheck_batch_rows(const std::vector<std::size_t>& rows);

    // Symbol preview (preview_composer.cpp)
    void connect_preview_handlers();
    symbols::PreviewSettings read_preview_settings() const;
    symbols::CodeFit shown_code_fit() const;
    void keep_framed_picture();

    QWidget* form_;
    MainControls c_;
    symbols::PreviewLayout preview_;
    BatchPageState batch_;
};

} // namespace generation
