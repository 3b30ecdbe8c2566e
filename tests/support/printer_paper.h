#pragma once

#include <QImage>

namespace test_support {

// A white picture at printer-like resolution, in hundredths of a millimetre.
inline QImage printer_paper(double width, double height, int dots_per_inch = 300) {
    const double dots_per_hundredth = dots_per_inch / 2540.0;
    QImage paper(static_cast<int>(width * dots_per_hundredth),
                 static_cast<int>(height * dots_per_hundredth), QImage::Format_RGB32);
    paper.setDotsPerMeterX(static_cast<int>(dots_per_inch / 0.0254));
    paper.setDotsPerMeterY(static_cast<int>(dots_per_inch / 0.0254));
    paper.fill(Qt::white);
    return paper;
}

} // namespace test_support
