#pragma once

#include "generation/main_window_controls.h"
#include "generation/preview_layout.h"
#include "generation/preview_symbol.h"

#include <QWidget>

namespace generation {

// The generator's start window: single and batch pages, the symbol preview and the frame
// controls. Handlers keep the names the system gives them; each concern lives in its own file.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    MainControls& controls() { return c_; }
    PreviewLayout& preview_layout() { return preview_; }

    // Symbol preview (preview_composer.cpp)
    void compose_preview();
    void on_main_preview_clicked();

    // Start-up and frame (main_window_frame.cpp)
    void on_main_window_created();
    void on_main_close_clicked();
    void on_main_window_destroyed();
    void on_main_minimise_clicked();
    void on_main_help_clicked();
    void on_main_about_label_clicked();

    // Label printing (main_window_print.cpp)
    void on_main_print_clicked();
    // Rebuilds the label template from the symbol settings and the last composition.
    void build_label_template();

private:
    void prepare_controls();
    void connect_frame_handlers();
    void connect_print_handlers();
    void fill_font_lists();

    // Symbol preview (preview_composer.cpp)
    void connect_preview_handlers();
    PreviewSettings read_preview_settings() const;
    void keep_framed_picture();

    QWidget* form_;
    MainControls c_;
    PreviewLayout preview_;
};

} // namespace generation
