#include "installer/background_window.h"
#include "installer/installer_state.h"
#include "platform/dialogs.h"
#include "platform/qt_translations.h"
#include "platform/scripted_dialog_host.h"
#include "platform/setup_library.h"

#include <QApplication>
#include <QTimer>

#include <string>
#include <vector>

// The setup wizard: `wendrel PACKAGE`.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    platform::load_qt_translations(app);
    app.setQuitOnLastWindowClosed(false);

    // Unattended runs (the tests of the whole program) log the boxes instead of showing them.
    const QString dialog_log = qEnvironmentVariable("WENDREL_DIALOG_LOG");
    if (!dialog_log.isEmpty())
        platform::set_dialog_host(
            std::make_unique<platform::LoggingDialogHost>(dialog_log.toStdString()));
    platform::set_setup_library(platform::make_loaded_setup_library(
        "libsetup.so", [](const std::string& message) { installer::fail_with_message(message); }));

    const std::vector<std::string> arguments(argv + 1, argv + argc);
    auto* window = new installer::BackgroundWindow;
    QTimer::singleShot(0, window,
                       [window, arguments] { window->on_background_window_created(arguments); });
    return app.exec();
}
