/*
 * Builds the query window from its form and routes every key press through one event filter.
 * Characters typed into the number box go on to it after the entry handlers have run. A character
 * typed in any other filtered control replaces the number box's text instead. The created handler
 * opens the barcode database and minimises the main window. Closing closes "data" and ends the
 * advanced mode, and destruction restores the main window.
 */
#include "database/query_window.h"

#include "common/form_loader.h"
#include "database/barcode_database.h"
#include "database/created_window.h"
#include "database/picture_view_window.h"
#include "database/product_picture.h"
#include "database/writable_probe.h"
#include "platform/dialogs.h"
#include "platform/program_folder.h"
#include "resources/stored_files.h"

#include <QCloseEvent>
#include <QKeyEvent>

namespace database {
namespace {

QueryControls find_query_controls(QWidget* form) {
    using common::find_control;
    // Value-initialised, so a control that find_control does not return stays null.
    QueryControls c{};
    c.number_edit = find_control<QLineEdit>(form, "编辑框1");
    c.mode_combo = find_control<QComboBox>(form, "组合框2");
    c.type_combo = find_control<QComboBox>(form, "组合框1");
    c.manufacturer_label = find_control<QLabel>(form, "厂商识别代码");
    c.product_number_label = find_control<QLabel>(form, "产品编号");
    c.product_name_label = find_control<QLabel>(form, "产品名称");
    c.origin_label = find_control<QLabel>(form, "产品产地");
    c.grade_label = find_control<QLabel>(form, "等级");
    c.quantity_label = find_control<QLabel>(form, "数量");
    c.entry_date_edit = find_control<QDateEdit>(form, "进库日期");
    c.retail_price_label = find_control<QLabel>(form, "零售价格");
    c.wholesale_price_label = find_control<QLabel>(form, "批发价格");
    c.remark_label = find_control<QLabel>(form, "备注");
    c.picture_box = find_control<common::PictureBox>(form, "图片框1");
    c.no_picture_label = find_control<common::TransparentLabel>(form, "预览");
    c.zoom_button = find_control<QPushButton>(form, "载入图片");
    c.close_button = find_control<QPushButton>(form, "超级按钮1");
    c.background = find_control<QLabel>(form, "背景");
    return c;
}

// The character a key press types: 13 for Return and for the keypad's Enter, which scanners
// send either way; nullopt for keys that type nothing.
std::optional<int> typed_character(const QKeyEvent& key) {
    if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter)
        return QueryWindow::kEnter;
    const QString text = key.text();
    // Tab, Escape and similar keys carry no printable text and count as typing nothing.
    if (text.isEmpty() || !text.at(0).isPrint())
        return std::nullopt;
    return static_cast<int>(text.at(0).unicode());
}

bool edits_text(const QKeyEvent& key) {
    if (key.key() == Qt::Key_Backspace || key.key() == Qt::Key_Delete)
        return true;
    // These standard sequences change the box without a printable character, so the shown record
    // must be cleared for them as well.
    for (QKeySequence::StandardKey edit :
         {QKeySequence::Cut, QKeySequence::Paste, QKeySequence::Undo, QKeySequence::Redo,
          QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfWord})
        if (key.matches(edit))
            return true;
    return false;
}

} // namespace

QueryWindow::QueryWindow(DatabaseContext& context, QWidget* main_window)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), context_(context),
      main_window_(main_window), form_(common::load_form("query_window", this)),
      c_(find_query_controls(form_)) {
    setObjectName("QueryWindow");
    // A close deletes the window, and its destructor then restores the main window.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(form_->windowTitle());
    setFixedSize(form_->size());
    move(50, 50);
    c_.background->setPixmap(resources::query_background_picture());
    // Lowered so the background picture sits behind every control of the form.
    c_.background->lower();
    // Stored texts are shown as they are, never as markup.
    for (QLabel* label : c_.results())
        label->setTextFormat(Qt::PlainText);
    // Filters on every focusable control, so a character typed anywhere in the window reaches the
    // number box.
    for (QWidget* control :
         {static_cast<QWidget*>(c_.number_edit), static_cast<QWidget*>(c_.entry_date_edit),
          static_cast<QWidget*>(c_.type_combo), static_cast<QWidget*>(c_.mode_combo),
          static_cast<QWidget*>(c_.close_button), static_cast<QWidget*>(c_.zoom_button)})
        control->installEventFilter(this);
    connect(c_.mode_combo, &QComboBox::activated, this, &QueryWindow::on_query_mode_selected);
    connect(c_.zoom_button, &QPushButton::clicked, this, &QueryWindow::on_query_zoom_clicked);
    connect(c_.close_button, &QPushButton::clicked, this, &QueryWindow::on_query_close_clicked);
}

QueryWindow::~QueryWindow() {
    on_query_window_destroyed();
}

QueryWindow* load_query_window(DatabaseContext& context, QWidget* main_window) {
    return keep_if_shown(new QueryWindow(context, main_window),
                         &QueryWindow::on_query_window_created);
}

void QueryWindow::on_query_window_created() {
    // On failure the window is deleted later, never shown, and the main window is not minimised.
    if (!open_barcode_database(context_)) {
        platform::dialogs().message_box(
            open_failure_text(platform::program_folder(), kDatabaseOpenFailedText),
            "Zorvik:", platform::kError);
        deleteLater();
        return;
    }
    show();
    // main_window_ is a QPointer, so a main window destroyed meanwhile reads as null here.
    if (main_window_)
        main_window_->showMinimized();
}

// Every character is seen here before the control gets it.
bool QueryWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto& key = *static_cast<QKeyEvent*>(event);
    const auto character = typed_character(key);
    if (!character) {
        // Keys such as Backspace still reach the box; only the shown record is cleared and the
        // look-up state advanced.
        if (watched == c_.number_edit && edits_text(key))
            on_query_number_edit_key();
        return QWidget::eventFilter(watched, event);
    }
    if (watched == c_.number_edit) {
        on_query_number_char_input(*character);
        // The handler runs first, so a clear it makes happens before the box inserts this
        // character; after a look-up the box ends up holding only this character.
        return false; // the character enters the box as usual
    }
    // Returning true keeps the character from the control it was typed in.
    redirect_char_to_query_number(*character);
    return true;
}

void QueryWindow::redirect_char_to_query_number(int character) {
    // A character redirected after a look-up starts a new code, so the number box is not cleared
    // again when the next character arrives.
    if (entry_ == NumberEntry::kLookedUp)
        entry_ = NumberEntry::kAfterLookUp;
    c_.number_edit->setText(QString(QChar(character)));
    c_.number_edit->setFocus();
    // The cursor goes after the character, so the following keys append to it.
    c_.number_edit->setCursorPosition(1);
}

void QueryWindow::on_query_close_clicked() {
    close();
}

// A close from the window manager ends the window as "退出查询" does.
void QueryWindow::closeEvent(QCloseEvent* event) {
    // Runs for the close button and for the window manager alike, so the database is always
    // released and the advanced mode reset.
    context_.engine.close(kBarcodeAlias);
    context_.state.g_advanced_query = false;
    event->accept();
}

void QueryWindow::on_query_window_destroyed() {
    if (main_window_)
        main_window_->showNormal();
}

void QueryWindow::on_query_zoom_clicked() {
    // Filled by show_found_picture; it is empty when the last look-up found no picture.
    const std::string& name = context_.state.g_found_picture_file;
    if (name.empty())
        return;
    // The name outlives the file: it may have been deleted since it was found.
    const QImage picture = read_picture_file(picture_folder(platform::program_folder()) / name);
    // A file that is gone or unreadable opens no viewer.
    if (picture.isNull())
        return;
    PictureViewWindow viewer(picture);
    viewer.on_picture_view_window_created();
    // exec() blocks until the viewer closes; the viewer lives on this stack frame.
    viewer.exec();
}

} // namespace database
