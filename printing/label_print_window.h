#pragma once

#include "printing/label_page_renderer.h"
#include "printing/label_print_page_tree_model.h"
#include "printing/label_print_window_controls.h"
#include "printing/label_slots.h"
#include "printing/print_progress_window.h"

#include <QDialog>
#include <QPrinter>

#include <memory>
#include <string>
#include <vector>

namespace printing {

// How a print job ended.
struct PrintOutcome {
    enum End { kFinished, kStopped, kCancelled, kFailed };
    End end = kCancelled;
    int last_page = 0; // the page after which a stopped job ended
    bool operator==(const PrintOutcome&) const = default;
};

// Where the user puts the label template on paper: paper, layout, page preview, page tree and
// printing. Modal; handlers keep the names the system gives them, each concern in its own file.
class LabelPrintWindow : public QDialog {
    Q_OBJECT
public:
    explicit LabelPrintWindow(QWidget* parent = nullptr);
    ~LabelPrintWindow() override;

    LabelPrintControls& controls() { return c_; }
    const PrintLayout& layout() const { return layout_; }
    PrintProgressWindow* progress_window() { return progress_.get(); }

    // Window and settings (label_print_window.cpp)
    void on_label_print_window_created();
    void on_label_print_window_destroyed();
    void on_label_print_exit_clicked();
    void on_label_print_help_selected();
    void on_label_print_settings_changed();
    void on_label_print_count_changed();
    void on_label_print_tile_single_clicked();
    void on_label_print_paper_selected();
    void on_label_print_border_clicked();
    void on_label_print_cut_lines_clicked();
    void on_label_print_cut_points_clicked();
    void apply_page_settings(bool keep_page_tree);
    void show_print_status(const std::string& message);

    // Page preview and display (label_print_preview.cpp)
    void redraw_label_preview_page(int page);
    void draw_label_preview_page(int page);
    int convert_units_to_preview_pixels(int value, int mode) const;
    PreviewPixel preview_pixel() const;
    void on_label_print_zoom_selected();
    void on_label_print_hscroll_changed(int position);
    void on_label_print_vscroll_changed(int position);
    void on_label_print_window_resized();

    // Page tree (label_print_page_tree.cpp)
    void build_page_tree();
    void on_label_print_page_tree_clicked();
    void on_label_print_page_tree_right_clicked(const QPoint& at);

    // Print job (label_print_job.cpp)
    PrintOutcome print_labels(std::vector<std::string> page_list, bool current_pages_only);
    void on_label_print_start_clicked();
    void on_label_print_menu_print_page_selected();
    bool take_page_from_list(std::vector<std::string>& page_list, int page);
    void update_print_progress(int page, int copy);
    void close_print_progress_window();
    void on_print_progress_stop_clicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void connect_handlers();
    void connect_setting_handlers();
    PageSettings read_page_settings() const;
    void relayout_and_redraw();
    // Shows the page picture at the chosen zoom, leaving the focus where it is.
    void show_page_picture();
    void expand_first_page_node();
    void settle_shown_page();
    LabelSheet sheet() const;
    // The pages and copies of a job as chosen in the print dialog.
    struct JobPlan {
        int first_page = 1;
        int last_page = 0;
        int passes = 1;  // times the whole range is drawn
        int repeats = 1; // times each page is drawn in a row
    };
    static JobPlan plan_job(const QPrinter& printer, int pages);
    struct PrintRun {
        const PrintLayout& layout;
        JobPlan plan;
        bool current_pages_only;
    };
    PrintOutcome run_job(const PrintRun& run, QPrinter& printer, QPainter& painter,
                         const std::vector<std::string>& page_list);
    PrintOutcome fail_job(QPrinter& printer);
    PrintOutcome cancel_job(QPrinter& printer, QPainter& painter);
    // What the job draws its labels on.
    struct PrinterPage {
        QPrinter& printer;
        common::DrawTarget& target;
        const LabelPageRenderer& renderer;
        const LabelSheet& labels;
    };
    // Draws a label on the printer; false when the printer reports the job as cancelled.
    bool draw_label_printer(const PrinterPage& page, const LabelSlot& slot);
    bool draw_page_printer(const PrinterPage& page, int number);
    struct PageCopy {
        int page;
        int pass;
    };
    bool print_page_copies(const PrintRun& run, const PrinterPage& on_printer, PageCopy at,
                           bool& page_drawn);

    QWidget* form_;
    LabelPrintControls c_;
    PageTreeModel page_tree_model_;
    PrintLayout layout_;
    std::unique_ptr<PrintProgressWindow> progress_;
    bool job_running_ = false;
};

// Opens the window over the template and the queued codes and returns when it is closed.
void open_label_print_window();

} // namespace printing
