/*
 * Handles start-up and the window frame. At creation it refuses a second instance, finishes an
 * interrupted data-folder restore, removes temporary databases and shows the window. It then makes
 * sure the OCR font file exists and is registered, runs the splash dialog, and fills both font
 * lists and the printer and date parts of the status bar. connect_frame_handlers wires close,
 * minimise, help and about. Closing goes through on_main_close_clicked, which releases the
 * instance mutex and ends the program.
 */
#include "generation/main_window.h"

#include "database/barcode_database.h"
#include "database/data_folder_swap.h"
#include "generation/program_globals.h"
#include "generation/single_instance.h"
#include "generation/splash_window.h"
#include "generation/status_texts.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"
#include "platform/printers.h"
#include "platform/program_end.h"
#include "platform/program_folder.h"
#include "resources/stored_files.h"

#include <filesystem>
#include <fstream>

namespace generation {
namespace {

constexpr const char* kInstanceMutexName = "Kestrune";
// kFontFileName names both the copy beside the program and the file looked for in the fonts
// folder.
constexpr const char* kFontFileName = "Ocrb10n.ttf";
constexpr const char* kOcrFontFamily = "OCR-B 10 BT";

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// Writes the stored font beside the program when it is missing; a failure is not reported.
void write_font_file_when_missing(const std::filesystem::path& path) {
    // exists() with an error_code does not throw; on an error it returns false, and the write is
    // then attempted.
    std::error_code error;
    if (std::filesystem::exists(path, error))
        return;
    const QByteArray bytes = resources::ocr_font_bytes();
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.constData(), bytes.size());
}

void select_item(QComboBox* combo, const QString& text) {
    // A combo with no exact match keeps its current index.
    const int index = combo->findText(text, Qt::MatchExactly);
    if (index >= 0)
        combo->setCurrentIndex(index);
}

} // namespace

void MainWindow::connect_frame_handlers() {
    connect(c_.close_button, &QToolButton::clicked, this, &MainWindow::on_main_close_clicked);
    connect(c_.minimise_button, &QToolButton::clicked, this, &MainWindow::on_main_minimise_clicked);
    connect(c_.help_button, &QToolButton::clicked, this, &MainWindow::on_main_help_clicked);
    connect(c_.about_label, &common::ClickableLabel::clicked, this,
            &MainWindow::on_main_about_label_clicked);
}

void MainWindow::on_main_window_created() {
    // On a result of 1 the warning shows and the close path ends the program before any start-up
    // work.
    if (check_single_instance(kInstanceMutexName) == 1) {
        platform::dialogs().message_box("请不要重复运行本程序！", "Zorvik:", platform::kWarning);
        on_main_close_clicked();
        return;
    }
    // The restore is finished and the temporary databases are removed before the window shows.
    database::finish_interrupted_restore(platform::program_folder(), globals().g_database.settings);
    database::remove_temporary_databases(platform::program_folder());
    show();
    const std::filesystem::path font_file = platform::program_folder() / kFontFileName;
    write_font_file_when_missing(font_file);
    // Registration is skipped when the fonts folder already holds a file of that name. Otherwise
    // the copy in the program folder is registered.
    std::error_code error;
    if (!std::filesystem::exists(platform::fonts_folder() / kFontFileName, error))
        platform::register_font_file(font_file);

    // The splash dialog is modal, so the font lists and status parts are filled only after it
    // closes.
    SplashWindow splash;
    splash.exec();

    fill_font_lists();
    c_.status_bar->set_part_text(1, q(printer_status_text(platform::default_printer_name())));
    c_.status_bar->set_part_text(3, q(date_status_text(platform::today())));
}

// Both combos get the same family list. Setting index -1 first leaves a combo with no selection
// when its preferred family is missing. The digit font tries the OCR family, then one fallback
// family; the text font has a single choice.
void MainWindow::fill_font_lists() {
    const std::vector<std::string> families = platform::installed_font_families();
    for (const std::string& family : families)
        c_.digit_font_combo->addItem(q(family));
    for (const std::string& family : families)
        c_.text_font_combo->addItem(q(family));
    c_.digit_font_combo->setCurrentIndex(-1);
    c_.text_font_combo->setCurrentIndex(-1);
    select_item(c_.digit_font_combo, kOcrFontFamily);
    if (c_.digit_font_combo->currentIndex() < 0)
        select_item(c_.digit_font_combo, "Arial");
    select_item(c_.text_font_combo, "宋体");
}

void MainWindow::on_main_close_clicked() {
    on_main_window_destroyed();
    // The instance mutex is released before the program ends with exit code 0.
    close_instance_mutex();
    platform::end_program(0);
}

void MainWindow::on_main_window_destroyed() {}

void MainWindow::on_main_minimise_clicked() {
    showMinimized();
}

// Linux desktops seldom have a viewer for the compiled help; the same pages lie beside it as
// HTML for the browser.
void MainWindow::on_main_help_clicked() {
    const std::filesystem::path compiled = platform::program_folder() / "Zorvik.chm";
    if (platform::desktop().has_program_for(compiled))
        platform::desktop().open_file(compiled);
    else
        platform::desktop().open_file(platform::program_folder() / "help" / "index.html");
}

void MainWindow::on_main_about_label_clicked() {
    c_.web_link->open_address();
}

} // namespace generation
