/*
 * The full-screen installer background, which also starts the wizard. On creation it takes the
 * installation lock and settles an interrupted installation from the journal. It takes the one
 * command-line argument as the package path, then checks the package and keeps its header in the
 * installer state. It then applies the background, loads the banner, lays out and opens the
 * wizard. The background is a picture, a colour, or a gradient redrawn at every resize; the banner
 * is measured once and placed in a 3 x 3 grid at each resize. When the wizard is destroyed, this
 * window deletes the package file and ends the program.
 */
#include "installer/background_window.h"

#include "common/form_loader.h"
#include "installer/background_look.h"
#include "installer/installation_journal.h"
#include "installer/installation_lock.h"
#include "installer/installer_state.h"
#include "installer/package_check.h"
#include "installer/package_picture.h"
#include "installer/product_integration.h"
#include "installer/wizard_window.h"
#include "platform/program_end.h"

#include <QGuiApplication>
#include <QScreen>

#include <cstdio>
#include <filesystem>

namespace installer {

BackgroundWindow::BackgroundWindow(QWidget* parent)
    : QWidget(parent), form_(common::load_form("background_window", this)),
      background_(common::find_control<QLabel>(form_, "背景标签")),
      banner_(common::find_control<common::PictureBox>(form_, "宣传板图片框")),
      banner_canvas_(common::find_control<QLabel>(form_, "宣传板画板")) {
    setObjectName("BackgroundWindow");
    // The window takes the form's geometry, and the form is moved to the window's own origin
    // inside it.
    setGeometry(form_->geometry());
    form_->move(0, 0);
}

// A wizard that outlives this window, or dies as its child, must not call back into it.
BackgroundWindow::~BackgroundWindow() {
    if (wizard_)
        wizard_->set_destroyed_handler({});
}

void BackgroundWindow::on_background_window_created(const std::vector<std::string>& arguments) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The window covers the whole primary screen.
    setGeometry(0, 0, screen.width(), screen.height());
    lock_ = InstallationLock::take();
    // The lock is taken before the journal is settled or the package is touched.
    if (!lock_)
        fail_with_message(kAnotherInstallationRuns);
    settle_interrupted_installation(installation_journal_file(), refresh_desktop_caches);
    // Exactly one argument, the package path, is accepted.
    if (arguments.size() != 1)
        fail_with_message("命令行错误!");
    InstallerState& s = state();
    s.g_package_path = arguments[0];
    // A path that cannot be looked at (a loop of links, a name too long) is left to the open,
    // which then fails.
    std::error_code unreadable;
    if (!std::filesystem::exists(s.g_package_path, unreadable) && !unreadable)
        fail_with_message("数据文件名不存在!");
    // The package's skin setting applies its control scheme only when enabled; a disabled skin
    // keeps the default look.
    const auto apply_skin = [](bool enabled, std::int32_t number) {
        if (enabled)
            apply_control_style(number);
    };
    CheckedPackage checked = check_package(s.g_package_path, apply_skin);
    if (checked.problem == PackageProblem::kCannotOpen)
        fail_with_message("打开数据文件失败!");
    if (checked.problem == PackageProblem::kBadFormat)
        fail_with_message("读取或解析数据文件失败!");
    s.g_package_header = std::move(checked.header);
    // The name that cannot be recorded is kept in the installer state next to the header.
    s.unrecordable_payload_name = std::move(checked.unrecordable_name);
    const PackageHeader& h = s.g_package_header;
    if (h.caption_with_title)
        setWindowTitle(QString::fromStdString(h.package_title + " 安装"));
    apply_background();
    load_banner();
    on_background_window_resized();

    // Shown first, so that the wizard finds this window's native window to stay above.
    if (!h.wizard_only)
        show();
    // In wizard-only mode the wizard has no parent and is its own top-level window, while this
    // window is never shown.
    wizard_ = new WizardWindow(h.wizard_only ? nullptr : this);
    // The wizard's end destroys this window, which deletes the package and ends the program.
    wizard_->set_destroyed_handler([this] {
        on_background_window_destroyed();
        deleteLater();
    });
    // Modal to this window only when this window is shown.
    if (!h.wizard_only)
        wizard_->setWindowModality(Qt::WindowModal);
    wizard_->show();
}

void BackgroundWindow::apply_background() {
    const PackageHeader& h = state().g_package_header;
    // A gradient is not set here; on_background_window_resized draws it at the current size.
    if (h.gradient_background)
        return; // drawn at each size by the layout
    if (h.picture_background) {
        const QImage picture = package_picture(h.background_picture);
        if (!picture.isNull())
            background_->setPixmap(QPixmap::fromImage(picture));
    } else if (h.colour_background) {
        const auto c = static_cast<std::uint32_t>(h.background_colour);
        QPalette palette = background_->palette();
        // The stored value is 0x00BBGGRR, so its low byte is taken as red.
        palette.setColor(QPalette::Window, QColor(c & 0xFF, c >> 8 & 0xFF, c >> 16 & 0xFF));
        background_->setPalette(palette);
    }
}

void BackgroundWindow::load_banner() {
    InstallerState& s = state();
    PackageHeader& h = s.g_package_header;
    // A negative banner position means no banner; a picture that cannot be read sets it to -1, so
    // the resize handler skips the banner too.
    const QImage picture = h.banner_position >= 0 ? package_picture(h.banner_picture) : QImage();
    if (picture.isNull()) {
        h.banner_position = -1;
        return;
    }
    // Measured on the hidden canvas, then unloaded from it again.
    banner_canvas_->setPixmap(QPixmap::fromImage(picture));
    // The measured size is kept in the installer state for banner_place at every resize.
    s.g_banner_width = banner_canvas_->pixmap().width();
    s.g_banner_height = banner_canvas_->pixmap().height();
    banner_canvas_->clear();
    banner_->setPixmap(QPixmap::fromImage(picture));
    banner_->resize(s.g_banner_width, s.g_banner_height);
    banner_->show();
}

void BackgroundWindow::on_background_window_resized() {
    // Form and background label follow the window's size before the gradient is drawn at that
    // size.
    form_->resize(size());
    background_->resize(size());
    const PackageHeader& h = state().g_package_header;
    if (h.gradient_background) {
        const QImage gradient = draw_gradient(label_gradient_mode(h.gradient_mode),
                                              {static_cast<std::uint32_t>(h.gradient_colour_1),
                                               static_cast<std::uint32_t>(h.gradient_colour_2),
                                               static_cast<std::uint32_t>(h.gradient_colour_3)},
                                              size());
        if (!gradient.isNull())
            background_->setPixmap(QPixmap::fromImage(gradient));
    }
    if (h.banner_position < 0)
        return;
    const InstallerState& s = state();
    // The banner is placed from the stored size, not from the picture box.
    banner_->move(
        banner_place(h.banner_position, size(), QSize(s.g_banner_width, s.g_banner_height)));
}

void BackgroundWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    on_background_window_resized();
}

void BackgroundWindow::on_background_window_destroyed() {
    // The package file is deleted before the program ends, unless no package path was ever set.
    if (!state().g_package_path.empty())
        std::remove(state().g_package_path.c_str());
    platform::end_program(0);
}

} // namespace installer
