#include "generation/main_window.h"
#include "generation/program_globals.h"
#include "platform/dialogs.h"
#include "platform/qt_translations.h"
#include "platform/scripted_dialog_host.h"

#include <QApplication>
#include <QTimer>

#include <cstdlib>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    platform::load_qt_translations(app);
    generation::init_globals();
    std::atexit(generation::release_globals);

    // Unattended runs (the tests of the whole program) log the boxes instead of showing them.
    const QString dialog_log = qEnvironmentVariable("ZORVIK_DIALOG_LOG");
    if (!dialog_log.isEmpty())
        platform::set_dialog_host(
            std::make_unique<platform::LoggingDialogHost>(dialog_log.toStdString()));

    // The window shows itself once no other instance runs.
    generation::MainWindow window;
    QTimer::singleShot(0, &window, &generation::MainWindow::on_main_window_created);
    return app.exec();
}
