/*
 * Loads Qt's Simplified Chinese texts from Qt's translation folder.
 */
#include "platform/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace platform {

bool load_qt_translations(QCoreApplication& app) {
    // The application owns the translator once it is loaded; a failed load deletes it here.
    auto* translator = new QTranslator(&app);
    if (!translator->load("qtbase_zh_CN", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace platform
