// Preloaded into a program under test: a user who works through a script on the program's own
// windows with the mouse and the keyboard, and waits before each step until the windows are
// ready for it, however slowly the program runs. Every message box is read into the report and
// closed with its default button, as a user who reads and agrees would.
//
// KEYBOARD_USER_SCRIPT  a file of steps, one a line, fields parted by tabs (see keyboard_user.h)
// KEYBOARD_USER_REPORT  a file the user appends to: "step N" when step N (1-based) begins,
//                       "box", its caption and its text for each message box (parted by tabs,
//                       line breaks as "\n"), and the words of the report steps
//
// Windows are named by their object name or their class name without its namespace; controls
// by their object name.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextStream>
#include <QTimer>

#include <cstdlib>

namespace {

struct Step {
    QStringList fields;
    QString command() const { return fields.value(0); }
    QString field(int i) const { return fields.value(i); }
};

QString one_line(QString text) {
    return text.replace('\n', "\\n");
}

class KeyboardUser : public QObject {
public:
    KeyboardUser(QList<Step> steps, QString report)
        : QObject(QCoreApplication::instance()), steps_(std::move(steps)),
          report_(std::move(report)) {
        connect(&poll_, &QTimer::timeout, this, [this] { look(); });
        poll_.start(10);
    }

private:
    void write_report(const QString& line) {
        QFile file(report_);
        if (file.open(QIODevice::Append | QIODevice::Text))
            QTextStream(&file) << line << '\n';
    }

    // Each look answers the boxes that are shown and begins the next step when it is ready.
    // A step runs from the event queue rather than from the poll, so that the poll goes on
    // while the step waits in a window's own loop (a box, a dialog).
    void look() {
        answer_message_box();
        if (running_ || next_ >= steps_.size() || !ready(steps_[next_]))
            return;
        const Step step = steps_[next_++];
        write_report("step " + QString::number(next_));
        running_ = true;
        QMetaObject::invokeMethod(
            this,
            [this, step] {
                running_ = false;
                act(step);
            },
            Qt::QueuedConnection);
    }

    void answer_message_box() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || box == answered_)
            return;
        answered_ = box;
        seen_boxes_ << box->text();
        write_report("box\t" + one_line(box->windowTitle()) + "\t" + one_line(box->text()));
        QTest::keyClick(box, Qt::Key_Return);
    }

    static bool has_name(const QWidget* widget, const QString& name) {
        const QString kind = QString::fromLatin1(widget->metaObject()->className());
        return widget->objectName() == name || kind == name || kind.endsWith("::" + name);
    }

    static QWidget* window_named(const QString& name) {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && has_name(window, name))
                return window;
        return nullptr;
    }

    // A window that takes input: shown, and not behind another one's modal loop.
    static QWidget* usable_window(const QString& name) {
        QWidget* window = window_named(name);
        QWidget* modal = QApplication::activeModalWidget();
        if (window == nullptr || !window->isEnabled() || (modal != nullptr && modal != window))
            return nullptr;
        return window;
    }

    template <typename Control = QWidget> static Control* usable_control(const Step& step) {
        QWidget* window = usable_window(step.field(1));
        if (window == nullptr)
            return nullptr;
        if (step.field(2).isEmpty())
            return qobject_cast<Control*>(window);
        auto* control = window->findChild<Control*>(step.field(2));
        return control != nullptr && control->isVisible() && control->isEnabled() ? control
                                                                                  : nullptr;
    }

    template <typename Dialog> static Dialog* modal_dialog() {
        return qobject_cast<Dialog*>(QApplication::activeModalWidget());
    }

    static QAbstractItemView* list_of(const Step& step) {
        return usable_control<QAbstractItemView>(step);
    }

    static int row_count(const Step& step) {
        const QAbstractItemView* list = list_of(step);
        return list != nullptr && list->model() != nullptr ? list->model()->rowCount() : -1;
    }

    static bool label_shows(const Step& step) {
        QWidget* window = usable_window(step.field(1));
        if (window == nullptr)
            return false;
        for (const QLabel* label : window->findChildren<QLabel*>())
            if (label->text().contains(step.field(2)))
                return true;
        return false;
    }

    static QMenu* shown_menu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

    bool ready(const Step& step) const {
        const QString command = step.command();
        if (command == "click" || command == "type" || command == "menu" || command == "page" ||
            command == "choose")
            return usable_control(step) != nullptr;
        if (command == "select") {
            const QAbstractItemView* list = list_of(step);
            return list != nullptr && list->model() != nullptr &&
                   list->model()->rowCount() > step.field(3).toInt();
        }
        if (command == "rows")
            return row_count(step) == step.field(3).toInt();
        if (command == "shows")
            return label_shows(step);
        if (command == "closed")
            return window_named(step.field(1)) == nullptr;
        if (command == "saw")
            return !seen_boxes_.isEmpty() && seen_boxes_.join('\n').contains(step.field(1));
        if (command == "password")
            return modal_dialog<QInputDialog>() != nullptr;
        if (command == "folder")
            return modal_dialog<QFileDialog>() != nullptr;
        return true;
    }

    void act(const Step& step) {
        const QString command = step.command();
        if (command == "click") {
            QTest::mouseClick(usable_control(step), Qt::LeftButton);
        } else if (command == "type") {
            auto* edit = usable_control<QLineEdit>(step);
            if (edit == nullptr)
                return write_report("no edit box " + step.field(2));
            edit->setFocus();
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            type_text(edit, step.field(3));
        } else if (command == "select") {
            QAbstractItemView* list = list_of(step);
            const QRect row = list->visualRect(list->model()->index(step.field(3).toInt(), 1));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
        } else if (command == "menu") {
            open_menu_item(step);
        } else if (command == "choose") {
            choose_item(step);
        } else if (command == "page") {
            QTabBar* tabs = usable_control<QTabWidget>(step)->tabBar();
            QTest::mouseClick(tabs, Qt::LeftButton, {},
                              tabs->tabRect(step.field(3).toInt()).center());
        } else if (command == "password") {
            type_and_enter(modal_dialog<QInputDialog>(), step.field(1));
        } else if (command == "folder") {
            type_and_enter(modal_dialog<QFileDialog>(), step.field(1));
        } else if (command == "report") {
            write_report(step.field(1));
        }
    }

    // A file dialog's name box, or the one edit box of a password box.
    static void type_and_enter(QDialog* dialog, const QString& text) {
        auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
        if (edit == nullptr)
            edit = dialog->findChild<QLineEdit*>();
        edit->setFocus();
        edit->selectAll();
        type_text(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    // Each character a key of its own; one that no key of a plain keyboard gives comes as the
    // text of a key, as an input method hands it over.
    static void type_text(QWidget* widget, const QString& text) {
        for (const QChar character : text) {
            if (character.unicode() < 0x80)
                QTest::keyClick(widget, character.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(character),
                                    Qt::NoModifier);
        }
    }

    // A click opens the combo box's list; the arrow keys go to the item and Enter chooses it.
    void choose_item(const Step& step) {
        auto* combo = usable_control<QComboBox>(step);
        const int item = combo != nullptr ? combo->findText(step.field(3)) : -1;
        if (item < 0)
            return write_report("no item " + step.field(3));
        QTest::mouseClick(combo, Qt::LeftButton);
        QAbstractItemView* items = combo->view();
        for (int keys = 0; items->currentIndex().row() != item && keys <= combo->count(); ++keys)
            QTest::keyClick(items, items->currentIndex().row() < item ? Qt::Key_Down : Qt::Key_Up);
        QTest::keyClick(items, Qt::Key_Return);
    }

    // A right click on the list opens its menu; the item is clicked once the menu shows.
    void open_menu_item(const Step& step) {
        QAbstractItemView* list = list_of(step);
        const QPoint at = list->viewport()->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &event);
        QMenu* menu = shown_menu();
        if (menu == nullptr)
            return write_report("no menu");
        for (QAction* action : menu->actions())
            if (action->text() == step.field(3))
                return QTest::mouseClick(menu, Qt::LeftButton, {},
                                         menu->actionGeometry(action).center());
        write_report("no menu item " + step.field(3));
    }

    QList<Step> steps_;
    QString report_;
    QTimer poll_;
    qsizetype next_ = 0;
    bool running_ = false;
    QPointer<QMessageBox> answered_;
    QStringList seen_boxes_;
};

QList<Step> read_script(const QString& path) {
    QList<Step> steps;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return steps;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (!line.isEmpty())
            steps.append({line.split('\t')});
    }
    return steps;
}

// Runs once the program's event loop does.
void begin_work() {
    const QString script = qEnvironmentVariable("KEYBOARD_USER_SCRIPT");
    const QString report = qEnvironmentVariable("KEYBOARD_USER_REPORT");
    if (script.isEmpty() || report.isEmpty())
        return;
    new KeyboardUser(read_script(script), report);
}

void when_the_program_starts() {
    QMetaObject::invokeMethod(QCoreApplication::instance(), begin_work, Qt::QueuedConnection);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(when_the_program_starts)
