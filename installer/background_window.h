#pragma once

#include "common/controls/clickable_label.h"
#include "installer/wizard_window.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace installer {

class InstallationLock;

// The full-screen start window: takes the installation lock for the program's life and settles
// an installation that a killed run left, checks the command line and the package, decorates
// itself from the header and shows the wizard. Its end deletes the package file.
class BackgroundWindow : public QWidget {
    Q_OBJECT
public:
    explicit BackgroundWindow(QWidget* parent = nullptr);
    ~BackgroundWindow() override;

    // `arguments` are the program's arguments as the shell split them, its own name left out.
    void on_background_window_created(const std::vector<std::string>& arguments);
    void on_background_window_resized();
    void on_background_window_destroyed();

    WizardWindow* wizard() const { return wizard_; }
    QLabel* background_label() const { return background_; }
    common::PictureBox* banner() const { return banner_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void apply_background();
    void load_banner();

    QWidget* form_;
    QLabel* background_;         // "背景标签"
    common::PictureBox* banner_; // "宣传板图片框"
    QLabel* banner_canvas_;      // "宣传板画板"
    QPointer<WizardWindow> wizard_;
    std::unique_ptr<InstallationLock> lock_;
};

} // namespace installer
