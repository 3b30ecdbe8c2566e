#include "generation/main_window.h"

#include "common/magnification.h"
#include "platform/dialogs.h"

namespace generation {

// Provisional: clears the preview and checks that the code is complete; the symbol drawing
// comes with the preview layouts.
void MainWindow::compose_preview() {
    for (common::Canvas* canvas :
         {c_.preview_canvas, c_.picture_canvas, c_.spare_canvas, c_.drawing_canvas})
        canvas->clear();
    preview_.g_preview_drawn = 0;
    if (c_.check_digit_label->text().isEmpty()) {
        platform::dialogs().message_box("字符数字没有输入或没有输入完整！",
                                        "Zorvik:", platform::kWarning);
        return;
    }
    preview_.g_magnification = static_cast<float>(
        common::kMagnificationFactors.at(c_.magnification_combo->currentIndex()));
    preview_.g_symbol_type_name = c_.type_combo->currentText().toStdString();
    preview_.g_preview_drawn = 1;
}

} // namespace generation
