/*
 * Handles the main window's single-code controls. Choosing a type empties the digit box and gives
 * it that type's length and caption, and quiet-zone marks are enabled only for EAN-13 and EAN-8.
 * Editing the digits refreshes the check digit label. Look-related controls redraw only once a
 * preview exists. The height controls switch between the magnification's bar height and a custom
 * one kept in preview_. Saving writes the stored BMP bytes of the last preview. The database
 * buttons keep the management and query windows from being open together.
 */
#include "generation/main_window.h"

#include "common/open_windows.h"
#include "database/login.h"
#include "generation/bar_height.h"
#include "generation/file_writing.h"
#include "generation/program_globals.h"
#include "platform/dialogs.h"
#include "symbols/check_digit_text.h"
#include "symbols/magnification.h"
#include "symbols/symbol_type.h"

namespace generation {
namespace {

void warn(const std::string& text) {
    platform::dialogs().message_box(text, "Zorvik:", platform::kWarning);
}

// For 12 data digits the caption reads "输入12个数字,自动生成校验码:".
QString digits_caption(int data_digits) {
    return QString("输入%1个数字,自动生成校验码:").arg(data_digits);
}

} // namespace

// Only an existing preview is redrawn, so a setting changed before the first preview does not
// bring up compose_preview's incomplete-digits warning.
void MainWindow::redraw_when_drawn() {
    if (preview_.g_preview_drawn == 1)
        compose_preview();
}

void MainWindow::on_main_type_selected() {
    const int type = c_.type_combo->currentIndex();
    preview_.g_symbol_type_name = c_.type_combo->currentText().toStdString();
    // Digits and check digit are cleared, so no digits of the previous type's length stay behind
    // under the new type.
    c_.digits_edit->clear();
    c_.check_digit_label->clear();
    const int data_digits = symbols::kSymbolTypes.at(type).data_digits;
    c_.digits_edit->setMaxLength(data_digits);
    c_.digits_group->setTitle(digits_caption(data_digits));
    // Quiet-zone marks can be chosen only for the two EAN types; for the others the box is
    // disabled.
    c_.quiet_zone_marks_check->setEnabled(type == symbols::kEan13 || type == symbols::kEan8);
}

void MainWindow::on_main_digits_changed() {
    const int type = c_.type_combo->currentIndex();
    preview_.g_symbol_type_name = c_.type_combo->currentText().toStdString();
    c_.check_digit_label->setText(QString::fromStdString(
        symbols::check_digit_text(type, c_.digits_edit->text().toStdString())));
}

void MainWindow::on_main_magnification_selected() {
    // Choosing a magnification drops any custom height, and the edit box shows that
    // magnification's own bar height from the item's data.
    preview_.g_custom_bar_height = 0;
    const int item = c_.magnification_combo->currentIndex();
    c_.bar_height_edit->setText(
        QString::fromStdString(bar_height_text(c_.magnification_combo->itemData(item).toInt())));
    redraw_when_drawn();
}

void MainWindow::on_main_apply_height_clicked() {
    const std::optional<int> height =
        bar_height_from_text(c_.bar_height_edit->text().toStdString());
    // Text that gives no usable height leaves the custom flag and the preview as they were.
    if (!height) {
        warn("条码高度超出生成极限！");
        return;
    }
    // The flag marks g_bar_height as the height to draw, in place of the magnification's.
    preview_.g_custom_bar_height = 1;
    preview_.g_bar_height = *height;
    compose_preview();
}

void MainWindow::on_main_show_digits_clicked() {
    redraw_when_drawn();
}
void MainWindow::on_main_quiet_zone_marks_clicked() {
    redraw_when_drawn();
}
void MainWindow::on_main_show_border_clicked() {
    redraw_when_drawn();
}
void MainWindow::on_main_font_selected() {
    redraw_when_drawn();
}
void MainWindow::on_main_text_font_selected() {
    redraw_when_drawn();
}
void MainWindow::on_main_colour_changed() {
    redraw_when_drawn();
}
void MainWindow::on_main_top_text_changed() {
    redraw_when_drawn();
}
void MainWindow::on_main_bottom_text_changed() {
    redraw_when_drawn();
}

void MainWindow::on_main_tab_changed() {
    // Only when the batch page (index 1) is opened does it take over the magnification, type name,
    // digit font and colour chosen here; other pages change nothing.
    constexpr int kBatchPage = 1;
    if (c_.pages->currentIndex() != kBatchPage)
        return;
    preview_.g_magnification = static_cast<float>(
        symbols::kMagnificationFactors.at(c_.magnification_combo->currentIndex()));
    preview_.g_symbol_type_name = c_.type_combo->currentText().toStdString();
    common::DrawState& canvas = c_.drawing_canvas->target().state();
    canvas.font.face = c_.digit_font_combo->currentText().toStdString();
    canvas.text_colour = c_.colour_picker->colour();
}

void MainWindow::on_main_save_picture_clicked() {
    if (preview_.g_preview_drawn == 0) {
        warn("没有要保存的条码图片！");
        return;
    }
    const std::string picture = preview_.g_preview_picture;
    const std::optional<std::string> path = platform::dialogs().save_file(
        {.title = "", .filter = "BMP位图|*.bmp|", .initial_path = ""});
    // A cancelled dialog gives no path and nothing is written; a chosen path gets ".bmp" as its
    // default extension.
    if (path)
        write_file_or_report(with_default_extension(*path, ".bmp"), picture);
}

void MainWindow::on_main_manage_database_clicked() {
    // Management is refused while a query window is open.
    if (common::find_open_window("QueryWindow")) {
        warn("请先关闭查询窗口！！");
        return;
    }
    // An open management window is brought back and the main window minimized, instead of a second
    // login.
    if (QWidget* database = common::find_open_window("DatabaseWindow")) {
        database->showNormal();
        showMinimized();
        return;
    }
    database::log_in_and_open_database_window(globals().g_database, *this,
                                              database::LoginMode::kOpenDatabaseWindow);
}

void MainWindow::on_main_query_database_clicked() {
    // The query window is refused while the management window is open; the two never run together
    // from here.
    if (common::find_open_window("DatabaseWindow")) {
        warn("请先退出条码库管理窗口！！");
        return;
    }
    if (QWidget* query = common::find_open_window("QueryWindow")) {
        query->showNormal();
        showMinimized();
    }
    // Without a query window one is loaded; it comes with the database.
}

} // namespace generation
