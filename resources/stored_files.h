#pragma once

#include <QByteArray>
#include <QPixmap>

// Constants stored inside the program.

namespace resources {

// The OCR-B TrueType font (family "OCR-B 10 BT") written out as "Ocrb10n.ttf".
QByteArray ocr_font_bytes();
QPixmap splash_picture();
QPixmap printer_icon();
QPixmap clock_icon();
// 600 x 435, behind the controls of the query window.
QPixmap query_background_picture();

} // namespace resources
