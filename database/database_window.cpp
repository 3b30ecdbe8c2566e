#include "database/database_window.h"

#include "common/fixed_size_window.h"
#include "common/form_loader.h"
#include "common/painter_target.h"
#include "database/barcode_database.h"
#include "database/created_window.h"
#include "database/writable_probe.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/program_folder.h"
#include "printing/report_drawing.h"
#include "printing/report_request.h"
#include "symbols/symbol_type.h"

#include <QCloseEvent>
#include <QCursor>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>

#include <algorithm>
#include <array>

namespace database {
namespace {

// Widths in pixels of the list's 13 columns, field 1 to 13.
constexpr std::array<int, 13> kColumnWidths{75, 100, 60, 85, 80, 80, 50, 45, 96, 60, 75, 100, 115};

// A 13-digit code shows whole in the list, and prints whole in a report of the list at the
// report's default font size, whose column widths follow the list's.
int code_column_width(const common::RowListView& list) {
    QImage printer_like(1, 1, QImage::Format_RGB32);
    printer_like.setDotsPerMeterX(23622); // 600 dots an inch
    printer_like.setDotsPerMeterY(23622);
    common::ImageTarget target(printer_like);
    int report_width = 0;
    for (char digit = '0'; digit <= '9'; ++digit)
        report_width = std::max(report_width,
                                printing::list_width_holding(target, std::string(13, digit),
                                                             printing::ReportRequest{}.font_size));
    return std::max(list.width_for_code(1, kColumnWidths[1]), report_width);
}

} // namespace

DatabaseWindow::DatabaseWindow(DatabaseContext& context, QWidget* main_window)
    : QWidget(nullptr), context_(context), main_window_(main_window),
      form_(common::load_form("database_window", this)), c_(find_database_controls(form_)) {
    setObjectName("DatabaseWindow");
    setAttribute(Qt::WA_DeleteOnClose);
    // The picture of a record shown in a window closed before is no picture of this form.
    context_.state.g_picture_name.clear();
    setWindowTitle(form_->windowTitle());
    common::fix_window_size(*this, form_->size());
    prepare_controls();
    connect_frame_handlers();
    connect_tool_handlers();
    connect_admin_handlers();
    connect_editing_handlers();
    connect_search_handlers();
    connect_print_handlers();
}

// What the window definition cannot say: column widths, today's date, the context menu.
void DatabaseWindow::prepare_controls() {
    for (std::size_t column = 0; column < kColumnWidths.size(); ++column)
        c_.list->header()->resizeSection(static_cast<int>(column), kColumnWidths[column]);
    c_.list->header()->resizeSection(1, code_column_width(*c_.list));
    const platform::CalendarDate today = platform::today();
    c_.entry_date_edit->setDate(QDate(today.year, today.month, today.day));
    context_menu_.addAction(c_.reload_action);
    context_menu_.addAction(c_.clear_action);
    c_.list->installEventFilter(this);
}

void DatabaseWindow::connect_frame_handlers() {
    connect(c_.close_button, &QToolButton::clicked, this,
            &DatabaseWindow::on_database_close_clicked);
    connect(c_.minimise_button, &QToolButton::clicked, this,
            &DatabaseWindow::on_database_minimise_clicked);
    connect(c_.type_combo, &QComboBox::activated, this, &DatabaseWindow::on_database_type_selected);
    connect(c_.list, &QAbstractItemView::clicked, this, &DatabaseWindow::on_database_list_clicked);
    connect(c_.list, &QWidget::customContextMenuRequested, this,
            &DatabaseWindow::on_database_list_right_clicked);
    connect(c_.export_button, &QPushButton::clicked, this,
            &DatabaseWindow::on_database_export_clicked);
}

bool DatabaseWindow::eventFilter(QObject* watched, QEvent* event) {
    // The handler sees the key before the list moves its selection.
    if (watched == c_.list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up)
            on_database_list_key_pressed(kKeyUp);
        else if (key == Qt::Key_Down)
            on_database_list_key_pressed(kKeyDown);
    }
    return QWidget::eventFilter(watched, event);
}

DatabaseWindow* load_database_window(DatabaseContext& context, QWidget* main_window) {
    return keep_if_shown(new DatabaseWindow(context, main_window),
                         &DatabaseWindow::on_database_window_created);
}

void DatabaseWindow::on_database_window_created() {
    RecordFileEngine& engine = context_.engine;
    engine.close_all();
    if (!open_barcode_database(context_)) {
        platform::dialogs().message_box(
            open_failure_text(platform::program_folder(), kDatabaseOpenFailedText),
            "Zorvik:", platform::kError);
        deleteLater();
        return;
    }
    show();
    if (main_window_)
        main_window_->showMinimized();
    engine.set_current_database(kBarcodeAlias);
    load_database_list(ListLoad::kWindowCreated);
}

void DatabaseWindow::on_database_close_clicked() {
    close();
}

// Closing through the window frame ends the window the same way as its close button.
void DatabaseWindow::closeEvent(QCloseEvent* event) {
    // While the data folder is packed or unpacked the window waits for the end.
    if (zip_progress_) {
        event->ignore();
        return;
    }
    closed_ = true;
    context_.engine.close_all();
    if (main_window_)
        main_window_->showNormal();
    event->accept();
}

void DatabaseWindow::on_database_minimise_clicked() {
    showMinimized();
    if (main_window_)
        main_window_->showNormal();
}

void DatabaseWindow::on_database_type_selected() {
    c_.code_edit->clear();
    const int type = c_.type_combo->currentIndex();
    if (symbols::is_symbol_type(type))
        c_.code_edit->setMaxLength(
            symbols::kSymbolTypes[static_cast<std::size_t>(type)].full_length);
}

void DatabaseWindow::on_database_list_right_clicked() {
    context_menu_.popup(QCursor::pos());
}

void DatabaseWindow::set_status(const std::string& text) {
    c_.status_bar->set_part_text(0, QString::fromStdString(text));
}

} // namespace database
