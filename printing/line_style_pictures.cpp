/*
 * Draws a line style's ruling by laying out a 3 × 3 sample grid and drawing it with the same page
 * drawing that reports use. The result goes into a transparent image at 96 dots per inch.
 */
#include "printing/line_style_pictures.h"

#include "common/painter_target.h"
#include "printing/report_drawing.h"
#include "printing/report_table_builder.h"

namespace printing {

QImage line_style_picture(int style) {
    constexpr int kColumnWidth = 80; // tenths of a millimetre
    constexpr int kRowHeight = 18;
    constexpr int kMargin = 5;
    ReportGrid sample(3, 3);
    sample.set_row_kinds(1, 3, RowKind::kData);
    for (int c = 1; c <= 3; ++c)
        sample.set_column_width(c, kColumnWidth);
    sample.set_row_heights(1, 3, kRowHeight);
    apply_line_style(sample, 1, style);
    ReportLayout layout;
    // One page that holds rows 1 to 3.
    layout.pages = {{1, 3}};
    layout.settings.left = layout.settings.top = kMargin;
    const int dots_per_metre = 3780; // 96 dots per inch
    const auto pixels = [&](int tenths) {
        // Tenths of a millimetre ÷ 10000 gives metres. The +1 keeps truncation from clipping the
        // last ruling. For example, 250 tenths is 0.025 m × 3780 = 94.5, so 95 pixels.
        return static_cast<int>(tenths / 10000.0 * dots_per_metre) + 1;
    };
    QImage picture(pixels(3 * kColumnWidth + 2 * kMargin), pixels(3 * kRowHeight + 2 * kMargin),
                   QImage::Format_ARGB32);
    picture.setDotsPerMeterX(dots_per_metre);
    picture.setDotsPerMeterY(dots_per_metre);
    picture.fill(Qt::transparent);
    common::ImageTarget target(picture);
    draw_report_page(target, sample, layout, 0);
    // Drawing on the image is ended before the image is returned.
    target.end();
    return picture;
}

} // namespace printing
