/*
 * Composes the main window's barcode preview. compose_preview suspends repainting of the visible
 * preview, clears the three canvases, sizes the drawing canvas to the visible preview and marks no
 * preview drawn. Only when the digits and the shown check digit fit the selected type does it draw
 * the symbol on the drawing canvas, from read_preview_settings. keep_framed_picture then copies
 * the drawing to the visible preview and crops the frame rectangle recorded in preview_ into the
 * picture canvas. It stores that crop as BMP bytes in g_preview_picture, which the save handler
 * writes.
 */
#include "generation/main_window.h"

#include "generation/refusal_texts.h"
#include "platform/dialogs.h"
#include "platform/internal_failure.h"
#include "symbols/bmp_file.h"
#include "symbols/check_digit_text.h"
#include "symbols/magnification.h"
#include "symbols/preview_symbol.h"
#include "symbols/symbol_type.h"
#include "symbols/truncated.h"

namespace generation {
namespace {

// Keeps a widget from repainting while the preview is rebuilt, so it never shows a half-drawn
// symbol.
class RedrawSuspended {
public:
    explicit RedrawSuspended(QWidget* widget) : widget_(widget) {
        widget_->setUpdatesEnabled(false);
    }
    // Updates come back on every way out of the scope, including compose_preview's early returns
    // after a refusal.
    ~RedrawSuspended() { widget_->setUpdatesEnabled(true); }
    // Not copyable, so no second object can turn updates back on while the first still holds them
    // off.
    RedrawSuspended(const RedrawSuspended&) = delete;
    RedrawSuspended& operator=(const RedrawSuspended&) = delete;

private:
    QWidget* widget_;
};

// An empty combo box gives index -1; any index outside 0..count-1 is reported as an internal
// failure before the caller indexes a table with it.
int checked_index(const QComboBox* combo, int count) {
    const int index = combo->currentIndex();
    if (index < 0 || index >= count)
        platform::internal_failure(platform::kIndexOutOfRange, "下标越界");
    return index;
}

} // namespace

void MainWindow::connect_preview_handlers() {
    connect(c_.preview_button, &QPushButton::clicked, this, &MainWindow::on_main_preview_clicked);
}

void MainWindow::on_main_preview_clicked() {
    compose_preview();
}

symbols::PreviewSettings MainWindow::read_preview_settings() const {
    // Both indices are checked against their tables' sizes before the unchecked [] lookups below.
    const int magnification = checked_index(c_.magnification_combo, symbols::kMagnificationCount);
    const int type = checked_index(c_.type_combo, static_cast<int>(symbols::kSymbolTypes.size()));
    const common::Canvas* drawing = c_.drawing_canvas;
    return symbols::PreviewSettings{
        .magnification = static_cast<float>(symbols::kMagnificationFactors[magnification]),
        .type_name = std::string(symbols::kSymbolTypes[type].name),
        .digit_font = c_.digit_font_combo->currentText().toStdString(),
        .text_font = c_.text_font_combo->currentText().toStdString(),
        .top_text = c_.top_text_edit->text().toStdString(),
        .bottom_text = c_.bottom_text_edit->text().toStdString(),
        .symbol = {.data_digits = c_.digits_edit->text().toStdString(),
                   .check_digit = c_.check_digit_label->text().toStdString(),
                   .show_digits = c_.show_digits_check->isChecked(),
                   .show_quiet_zone_marks = c_.quiet_zone_marks_check->isChecked(),
                   .canvas_width = drawing->client_width_hundredths(),
                   .canvas_height = drawing->client_height_hundredths(),
                   .colour = c_.colour_picker->colour()},
    };
}

// The digits fit the selected type and the label shows their check digit for that type, so a
// symbol never carries a check digit of another type or of other digits, nor a character that
// is no digit.
symbols::CodeFit MainWindow::shown_code_fit() const {
    return symbols::code_fit(c_.type_combo->currentIndex(), c_.digits_edit->text().toStdString(),
                             c_.check_digit_label->text().toStdString());
}

void MainWindow::compose_preview() {
    const RedrawSuspended suspended(c_.preview_canvas);
    // All three canvases are cleared first, so a refused code leaves them blank and no old symbol
    // stays visible.
    for (common::Canvas* canvas : {c_.preview_canvas, c_.picture_canvas, c_.spare_canvas})
        canvas->clear();
    c_.drawing_canvas->set_picture_size(c_.preview_canvas->client_pixels());
    // Marked not drawn before the checks, so after a refusal saving and printing refuse too and
    // the settings handlers stop redrawing.
    preview_.g_preview_drawn = 0;
    switch (shown_code_fit()) {
    case symbols::CodeFit::kIncomplete:
        platform::dialogs().message_box("字符数字没有输入或没有输入完整！",
                                        "Zorvik:", platform::kWarning);
        return;
    case symbols::CodeFit::kNonStandard:
        platform::dialogs().message_box(kNonStandardCodeText, "Zorvik:", platform::kWarning);
        return;
    case symbols::CodeFit::kComplete:
        break;
    }
    // The returned caption goes to the size label; preview_ is passed along, and the frame read in
    // keep_framed_picture comes from it.
    const std::string caption = symbols::draw_preview_symbol(c_.drawing_canvas->target(), preview_,
                                                             read_preview_settings());
    keep_framed_picture();
    c_.size_label->setText(QString::fromStdString(caption));
}

// Shows the drawing in the visible preview and keeps the framed area, without the corner marks,
// as the symbol picture.
void MainWindow::keep_framed_picture() {
    const QImage& drawing = c_.drawing_canvas->picture();
    c_.preview_canvas->copy_from(drawing, drawing.rect());
    // The frame edges in preview_ are truncated to whole numbers and turned into a pixel rectangle
    // by the drawing canvas.
    const QRect frame = c_.drawing_canvas->pixel_rect(
        symbols::truncated(preview_.g_frame_left), symbols::truncated(preview_.g_frame_top),
        symbols::truncated(preview_.g_frame_right), symbols::truncated(preview_.g_frame_bottom));
    // The picture canvas takes the frame's size, so the copied area fills it exactly and the BMP
    // holds only the framed symbol.
    c_.picture_canvas->set_picture_size(frame.size());
    c_.picture_canvas->copy_from(drawing, frame);
    symbols::write_bmp_file_bytes(c_.picture_canvas->picture(), preview_.g_preview_picture);
}

} // namespace generation
