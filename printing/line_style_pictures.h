#pragma once

#include <QImage>

namespace printing {

// The ruling of a line style (1..4) drawn on a 3 x 3 sample table, for its radio button.
QImage line_style_picture(int style);

} // namespace printing
