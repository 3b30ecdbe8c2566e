#include "installer/background_window.h"
#include "installer/installer_state.h"
#include "platform/dialogs.h"
#include "platform/qt_translations.h"
#include "platform/scripted_dialog_host.h"
#include "platform/setup_library.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

namespace {

// Presses the named buttons in turn, each once it is shown and enabled. A press that runs a
// long handler (the installation) lets no further press in until it returns.
void press_buttons_in_turn(const QStringList& names) {
    auto pending = std::make_shared<QStringList>(names);
    auto pressing = std::make_shared<bool>(false);
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [pending, pressing] {
        if (*pressing || pending->isEmpty())
            return;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* button = window->findChild<QAbstractButton*>(pending->front());
            if (button == nullptr || !button->isVisible() || !button->isEnabled())
                continue;
            pending->removeFirst();
            *pressing = true;
            button->click();
            *pressing = false;
            return;
        }
    });
    timer->start(5);
}

} // namespace

// The setup wizard: `wendrel PACKAGE`.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    platform::load_qt_translations(app);
    app.setQuitOnLastWindowClosed(false);

    // Unattended runs (the tests of the whole program) log the boxes instead of showing them
    // and may press the wizard's buttons by their names.
    const QString dialog_log = qEnvironmentVariable("WENDREL_DIALOG_LOG");
    if (!dialog_log.isEmpty())
        platform::set_dialog_host(
            std::make_unique<platform::LoggingDialogHost>(dialog_log.toStdString()));
    const QString clicks = qEnvironmentVariable("WENDREL_CLICKS");
    if (!clicks.isEmpty())
        press_buttons_in_turn(clicks.split(','));
    platform::set_setup_library(platform::make_loaded_setup_library(
        "libsetup.so", [](const std::string& message) { installer::fail_with_message(message); }));

    const std::vector<std::string> arguments(argv + 1, argv + argc);
    auto* window = new installer::BackgroundWindow;
    QTimer::singleShot(0, window,
                       [window, arguments] { window->on_background_window_created(arguments); });
    return app.exec();
}
