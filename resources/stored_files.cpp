/*
 * Loads files compiled into the program's Qt resources: the OCR-B font as raw bytes, and four
 * pictures as pixmaps.
 */
#include "resources/stored_files.h"

#include <QFile>

namespace resources {

QByteArray ocr_font_bytes() {
    QFile file(":/resources/Ocrb10n.ttf");
    // A font file that cannot be opened yields an empty array.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QPixmap splash_picture() {
    return QPixmap(":/resources/pictures/splash.png");
}
QPixmap printer_icon() {
    return QPixmap(":/resources/pictures/printer.png");
}
QPixmap clock_icon() {
    return QPixmap(":/resources/pictures/clock.png");
}
QPixmap query_background_picture() {
    return QPixmap(":/resources/pictures/query_background.png");
}

} // namespace resources
