#include "platform/qt_translations.h"

#include <QApplication>
#include <QLabel>

// The setup wizard; its windows come with the installer.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    platform::load_qt_translations(app);
    QLabel window("Wendrel");
    window.setWindowTitle("Wendrel");
    window.resize(480, 320);
    window.show();
    return app.exec();
}
