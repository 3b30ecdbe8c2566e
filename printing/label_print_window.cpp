/*
 * Builds the modal print window from a loaded form and keeps the page setup in print_records in
 * step with its boxes. Every settings handler runs the same chain: apply_page_settings copies the
 * boxes into the shared setup, computes the page layout, shows the result in the status bar and
 * rebuilds the page tree; then the shown page is kept in range and redrawn.
 * layout_.g_setting_label_count works as a guard. While it is 1, edits to the label count box do
 * not start a layout, so code can write that box without running the chain twice.
 */
#include "printing/label_print_window.h"

#include "common/date_text.h"
#include "common/form_loader.h"
#include "common/number_text.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/events.h"
#include "platform/program_folder.h"
#include "printing/paper_sizes.h"
#include "printing/print_records.h"

#include <QHeaderView>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace printing {
namespace {

// Reads only the leading number of the box text through common::leading_number.
double number_in(const QLineEdit* box) {
    return common::leading_number(box->text().toStdString());
}

int checked(const QAbstractButton* box) {
    return box->isChecked() ? 1 : 0;
}

// A count for the 32-bit fields of the page setup.
std::int32_t setup_count(std::int64_t count) {
    // Example: a count of 3000000000 becomes 2147483647 instead of wrapping.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        count, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

QString per_page_text(const PrintLayout& layout) {
    // Columns times rows, multiplied in 64 bits so the product cannot overflow int.
    return QString::number(std::int64_t{get_label_columns(layout)} * get_label_rows(layout));
}

} // namespace

// The form is loaded with the dialog as its parent, and the controls are looked up in it before
// the constructor body runs.
LabelPrintWindow::LabelPrintWindow(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      form_(common::load_form("label_print_window", this)), c_(find_label_print_controls(form_)) {
    setObjectName("LabelPrintWindow");
    setWindowTitle(form_->windowTitle());
    resize(form_->size());
    auto* frame = new QVBoxLayout(this);
    // Zero margins let the form fill the dialog.
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(form_);
    setModal(true);
    setWindowState(Qt::WindowMaximized);
    // Handlers are connected before the window is set up. The setup writes the count box under the
    // guard and sets checkboxes with setChecked, which emits no clicked signal.
    connect_handlers();
    on_label_print_window_created();
}

LabelPrintWindow::~LabelPrintWindow() {
    on_label_print_window_destroyed();
}

void LabelPrintWindow::connect_handlers() {
    connect(c_.exit_button, &QPushButton::clicked, this,
            &LabelPrintWindow::on_label_print_exit_clicked);
    connect(c_.exit_action, &QAction::triggered, this,
            &LabelPrintWindow::on_label_print_exit_clicked);
    connect(c_.help_action, &QAction::triggered, this,
            &LabelPrintWindow::on_label_print_help_selected);
    connect(c_.start_button, &QPushButton::clicked, this,
            &LabelPrintWindow::on_label_print_start_clicked);
    connect(c_.print_all_action, &QAction::triggered, this,
            &LabelPrintWindow::on_label_print_start_clicked);
    // The menu item and the tree's popup item share one handler.
    connect(c_.print_page_action, &QAction::triggered, this,
            &LabelPrintWindow::on_label_print_menu_print_page_selected);
    connect(c_.popup_print_page_action, &QAction::triggered, this,
            &LabelPrintWindow::on_label_print_menu_print_page_selected);
    // The actions' shortcuts work while the window is active.
    addActions({c_.print_all_action, c_.print_page_action, c_.exit_action, c_.help_action});
    connect(c_.zoom_combo, &QComboBox::activated, this,
            &LabelPrintWindow::on_label_print_zoom_selected);
    connect(c_.hscroll, &QScrollBar::valueChanged, this,
            &LabelPrintWindow::on_label_print_hscroll_changed);
    connect(c_.vscroll, &QScrollBar::valueChanged, this,
            &LabelPrintWindow::on_label_print_vscroll_changed);
    c_.page_tree->setModel(&page_tree_model_);
    c_.page_tree->setUniformRowHeights(true);
    // Every node shows its whole text; a text wider than the tree brings a horizontal bar.
    c_.page_tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    c_.page_tree->header()->setStretchLastSection(false);
    // currentChanged fires for keyboard moves as well as clicks in the tree.
    connect(c_.page_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &LabelPrintWindow::on_label_print_page_tree_clicked);
    connect(c_.page_tree, &QTreeView::customContextMenuRequested, this,
            &LabelPrintWindow::on_label_print_page_tree_right_clicked);
    connect_setting_handlers();
}

void LabelPrintWindow::connect_setting_handlers() {
    // clicked, unlike toggled, is not emitted by setChecked, so code that unchecks a box does not
    // start a layout.
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{
             c_.portrait_radio, c_.landscape_radio, c_.horizontal_order_radio,
             c_.vertical_order_radio, c_.mirror_check})
        connect(button, &QAbstractButton::clicked, this,
                &LabelPrintWindow::on_label_print_settings_changed);
    // Typing a custom paper size lays out again at once, like every other box.
    for (QLineEdit* box :
         {c_.start_edit, c_.gap_horizontal_edit, c_.gap_vertical_edit, c_.margin_top_edit,
          c_.margin_left_edit, c_.paper_width_edit, c_.paper_height_edit})
        connect(box, &QLineEdit::textChanged, this,
                &LabelPrintWindow::on_label_print_settings_changed);
    // The count box has its own handler because of the guard.
    connect(c_.count_edit, &QLineEdit::textChanged, this,
            &LabelPrintWindow::on_label_print_count_changed);
    connect(c_.tile_single_check, &QCheckBox::clicked, this,
            &LabelPrintWindow::on_label_print_tile_single_clicked);
    connect(c_.paper_combo, &QComboBox::activated, this,
            &LabelPrintWindow::on_label_print_paper_selected);
    connect(c_.border_check, &QCheckBox::clicked, this,
            &LabelPrintWindow::on_label_print_border_clicked);
    connect(c_.cut_lines_check, &QCheckBox::clicked, this,
            &LabelPrintWindow::on_label_print_cut_lines_clicked);
    connect(c_.cut_points_check, &QCheckBox::clicked, this,
            &LabelPrintWindow::on_label_print_cut_points_clicked);
}

void LabelPrintWindow::on_label_print_window_created() {
    // A border saved in the page setup unchecks and disables both cut marks, as a border click
    // does.
    const bool border = print_records().g_page_setup.print_border == 1;
    c_.border_check->setChecked(border);
    if (border) {
        c_.cut_lines_check->setChecked(false);
        c_.cut_points_check->setChecked(false);
        c_.cut_lines_check->setEnabled(false);
        c_.cut_points_check->setEnabled(false);
    }
    // false rebuilds the page tree for the first layout.
    apply_page_settings(false);
    expand_first_page_node();
    layout_.g_current_page = 1;
    redraw_label_preview_page(layout_.g_current_page);
}

void LabelPrintWindow::on_label_print_window_destroyed() {
    // Empties the queued codes in the shared records when the window goes away.
    print_records().g_print_codes.clear();
}

void LabelPrintWindow::on_label_print_exit_clicked() {
    close();
}

void LabelPrintWindow::on_label_print_help_selected() {
    // Opens the help file kept in the program folder.
    platform::desktop().open_file(platform::program_folder() / "Zorvik.chm");
}

void LabelPrintWindow::settle_shown_page() {
    // Example: page 7 is shown and the new layout has 5 pages, so page 1 is shown instead. After a
    // failed layout the count is negative, and the redraw then ignores page 1.
    if (layout_.g_page_count_result < layout_.g_current_page)
        layout_.g_current_page = 1;
}

void LabelPrintWindow::relayout_and_redraw() {
    apply_page_settings(false);
    settle_shown_page();
    redraw_label_preview_page(layout_.g_current_page);
}

void LabelPrintWindow::on_label_print_settings_changed() {
    relayout_and_redraw();
}

void LabelPrintWindow::on_label_print_count_changed() {
    // The code itself is writing the count box; its caller runs the layout.
    if (layout_.g_setting_label_count == 1)
        return;
    relayout_and_redraw();
}

void LabelPrintWindow::on_label_print_tile_single_clicked() {
    // The guard keeps the setText below from starting a second layout. When checked, the count
    // becomes the labels per page of the current layout; when unchecked, it goes back to 1.
    layout_.g_setting_label_count = 1;
    c_.count_edit->setText(c_.tile_single_check->isChecked() ? per_page_text(layout_) : "1");
    relayout_and_redraw();
    layout_.g_setting_label_count = 0;
}

void LabelPrintWindow::on_label_print_paper_selected() {
    const int item = c_.paper_combo->currentIndex();
    // The custom entry, or no entry at -1, only unlocks the size boxes; typing in them then starts
    // the layout.
    if (item == kCustomPaper || item < 0) {
        c_.paper_width_edit->setEnabled(true);
        c_.paper_height_edit->setEnabled(true);
        return;
    }
    layout_.g_setting_label_count = 1;
    c_.paper_width_edit->setEnabled(false);
    c_.paper_height_edit->setEnabled(false);
    {
        // One re-layout for the new size, not one for each box.
        const QSignalBlocker width_blocker(c_.paper_width_edit);
        const QSignalBlocker height_blocker(c_.paper_height_edit);
        c_.paper_width_edit->setText(kPaperSizes[item].width_mm);
        c_.paper_height_edit->setText(kPaperSizes[item].height_mm);
    }
    relayout_and_redraw();
    // The labels per page depend on the new paper, so the count is taken only after the first
    // layout and then laid out again. This happens only when no codes are queued.
    if (print_records().g_print_codes.empty() && c_.tile_single_check->isChecked()) {
        c_.count_edit->setText(per_page_text(layout_));
        relayout_and_redraw();
    }
    layout_.g_setting_label_count = 0;
}

void LabelPrintWindow::on_label_print_border_clicked() {
    const bool border = c_.border_check->isChecked();
    for (QCheckBox* mark : {c_.cut_lines_check, c_.cut_points_check}) {
        mark->setEnabled(!border);
        if (border)
            mark->setChecked(false);
    }
    // true keeps the page tree as built and the current page as it is.
    apply_page_settings(true);
    redraw_label_preview_page(layout_.g_current_page);
}

void LabelPrintWindow::on_label_print_cut_lines_clicked() {
    // Cut lines and cut points exclude each other. setChecked does not emit clicked, so unchecking
    // the other box starts no second layout.
    c_.cut_points_check->setChecked(false);
    apply_page_settings(true);
    redraw_label_preview_page(layout_.g_current_page);
}

void LabelPrintWindow::on_label_print_cut_points_clicked() {
    c_.cut_lines_check->setChecked(false);
    apply_page_settings(true);
    redraw_label_preview_page(layout_.g_current_page);
}

PageSettings LabelPrintWindow::read_page_settings() const {
    // Paper width and height are multiplied by 10; the gaps and margins are taken as typed.
    // Landscape is 1 unless portrait is checked, and vertical order is 1 unless horizontal is
    // checked.
    return {.print_border = checked(c_.border_check),
            .cut_lines = checked(c_.cut_lines_check),
            .landscape = c_.portrait_radio->isChecked() ? 0 : 1,
            .label_count = box_count(number_in(c_.count_edit)),
            .paper_width = static_cast<float>(number_in(c_.paper_width_edit) * 10),
            .paper_height = static_cast<float>(number_in(c_.paper_height_edit) * 10),
            .gap_horizontal = static_cast<float>(number_in(c_.gap_horizontal_edit)),
            .gap_vertical = static_cast<float>(number_in(c_.gap_vertical_edit)),
            .margin_top = static_cast<float>(number_in(c_.margin_top_edit)),
            .margin_left = static_cast<float>(number_in(c_.margin_left_edit)),
            .start_position = box_count(number_in(c_.start_edit)),
            .vertical_order = c_.horizontal_order_radio->isChecked() ? 0 : 1,
            .mirror = checked(c_.mirror_check)};
}

void LabelPrintWindow::apply_page_settings(bool keep_page_tree) {
    PrintRecords& records = print_records();
    PageSetup& setup = records.g_page_setup;
    // The setup fields in print_records are filled from the boxes before the layout reads them.
    setup.layout_mode = 0;
    setup.paper_index = c_.paper_combo->currentIndex();
    setup.paper_width_mm = static_cast<float>(number_in(c_.paper_width_edit));
    setup.paper_height_mm = static_cast<float>(number_in(c_.paper_height_edit));
    setup.gap_horizontal_mm = static_cast<float>(number_in(c_.gap_horizontal_edit));
    setup.gap_vertical_mm = static_cast<float>(number_in(c_.gap_vertical_edit));
    setup.margin_top_mm = static_cast<float>(number_in(c_.margin_top_edit));
    setup.margin_left_mm = static_cast<float>(number_in(c_.margin_left_edit));
    setup.start_position = setup_count(box_count(number_in(c_.start_edit)));
    setup.vertical_order = c_.horizontal_order_radio->isChecked() ? 0 : 1;
    setup.print_border = checked(c_.border_check);

    // The previous guard value is restored afterwards, so a caller that already set it to 1 keeps
    // it.
    const int previous = layout_.g_setting_label_count;
    layout_.g_setting_label_count = 1;
    // With more than one queued code, the count box is locked to the number of codes, and that
    // number then becomes the setup's label count.
    if (records.g_print_codes.size() > 1) {
        c_.count_edit->setEnabled(false);
        c_.count_edit->setText(QString::number(records.g_print_codes.size()));
    } else {
        c_.tile_single_check->setEnabled(true);
    }
    setup.label_count = setup_count(box_count(number_in(c_.count_edit)));
    layout_.g_setting_label_count = previous;

    setup.cut_lines = checked(c_.cut_lines_check);
    setup.cut_points = checked(c_.cut_points_check);
    setup.landscape = c_.portrait_radio->isChecked() ? 0 : 1;
    setup.mirror = checked(c_.mirror_check);

    store_page_settings(layout_, read_page_settings(), setup);
    // A negative page count means the layout failed. The status line reports it, and the page tree
    // is left as it was.
    layout_.g_page_count_result = compute_page_layout(layout_, records.g_label_format, setup);
    show_print_status(page_layout_status(layout_.g_page_count_result, layout_));
    if (layout_.g_page_count_result < 0)
        return;
    platform::process_pending_events();
    if (!keep_page_tree)
        build_page_tree();
}

void LabelPrintWindow::show_print_status(const std::string& message) {
    c_.status_bar->set_part_text(0, QString::fromStdString(message));
    // The second status part shows today's date.
    c_.status_bar->set_part_text(1, QString::fromStdString(common::date_text(platform::today())));
}

LabelSheet LabelPrintWindow::sheet() const {
    const PrintRecords& records = print_records();
    // Bundles the layout with the template, its elements and the queued codes for the renderer.
    return {layout_, records.g_label_format, records.g_label_elements, records.g_print_codes};
}

void open_label_print_window() {
    // The QPointer becomes null if the window is destroyed during exec, and deleting null does
    // nothing.
    QPointer<LabelPrintWindow> window = new LabelPrintWindow;
    window->exec();
    delete window.data();
}

} // namespace printing
