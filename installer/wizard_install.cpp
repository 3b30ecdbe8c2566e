/*
 * Runs the installation from the ready page. It checks the entered folder and the names the
 * uninstall records must hold, switches to the copying page and calls install_package with two
 * callbacks. One callback shows progress; the other runs window events and answers whether to
 * stop. Cancel and the window's closing reach that callback through the shared g_copying flag and
 * the QPointer guard.
 */
#include "installer/finishing_plan.h"
#include "installer/install_folder.h"
#include "installer/installation_engine.h"
#include "installer/installer_state.h"
#include "installer/wizard_window.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/folders.h"

#include <QPointer>

#include <filesystem>

// The ready page's Next: the installation with its progress, file name and stop requests.

namespace installer {
namespace {

std::vector<std::string> base_folders() {
    std::vector<std::string> folders;
    for (const std::filesystem::path& folder : platform::user_base_folders())
        folders.push_back(folder.string());
    return folders;
}

} // namespace

void WizardWindow::run_installation() {
    InstallerState& s = state();
    const auto folder =
        install_folder_from_text(directory_->text().toStdString(), platform::home_folder());
    // An empty folder text gives no folder, and the wizard stays on the ready page.
    if (!folder) {
        platform::dialogs().message_box("所输入安装目录不能为空。", "错误", platform::kError);
        return;
    }
    const std::string programs = platform::programs_folder().string();
    const std::string desktop = platform::desktop_folder().string();
    if (const auto unnamed = path_the_records_cannot_name(
            s.g_package_header, *folder, s.unrecordable_payload_name, programs, desktop)) {
        platform::dialogs().message_box("路径“" + *unnamed + "”中有不能写入卸载记录的字符!", "错误",
                                        platform::kError);
        return;
    }
    s.g_install_dir = *folder;
    back_->hide();
    next_->hide();
    pages_->setCurrentIndex(kCopyingPage);
    progress_->setRange(0, 100);

    // The window may be closed while events run; it is looked at only through this guard.
    QPointer<WizardWindow> self(this);
    // Trace: the flag is set and events run. If Cancel was pressed meanwhile it has cleared the
    // flag, so the user is asked. Choosing to go on sets the flag again and copying continues;
    // choosing to quit stops. A window closed during the events also stops.
    const auto stop_requested = [&s, self] {
        s.g_copying = true;
        platform::process_pending_events();
        if (self.isNull() || self->is_destroyed())
            return true;
        if (s.g_copying)
            return false;
        if (!self->ask_continue_installation())
            return true;
        s.g_copying = true;
        return false;
    };
    const auto show_progress = [self](int percent, const std::string& path) {
        if (self.isNull() || self->is_destroyed())
            return;
        self->file_name_->setText(QString::fromStdString(path));
        self->progress_->setValue(percent);
        // repaint draws at once, since events run only when the stop callback is polled.
        self->file_name_->repaint();
        self->progress_->repaint();
    };
    std::error_code ignored;
    const InstallRequest request{s.g_package_header, s.g_package_path,
                                 s.g_install_dir,    std::filesystem::current_path(ignored),
                                 programs + "/",     desktop + "/",
                                 base_folders(),     !s.g_directory_set};
    const InstallResult result = install_package(request, {show_progress, stop_requested});
    // Cleared so that a later Cancel asks the question instead of only clearing the flag.
    s.g_copying = false;
    if (result.outcome == InstallOutcome::kFailed)
        fail_with_message(result.failure_message);
    if (result.outcome == InstallOutcome::kStopped) {
        if (!self.isNull())
            destroy_wizard();
        return;
    }
    // The folder and main program from the result, not the entered text, are kept for the finished
    // page and for starting after exit.
    finish_installation(result.install_dir, result.main_program_path);
}

void WizardWindow::finish_installation(const std::string& install_dir,
                                       const std::string& main_program) {
    InstallerState& s = state();
    s.g_install_dir = install_dir;
    s.g_main_program_path = main_program;
    if (s.g_package_header.offer_run_after_exit)
        run_after_exit_->show();
    s.g_installed = true;
    cancel_->setText("完成(&F)");
    pages_->setCurrentIndex(kFinishedPage);
    draw_page_title("安装成功!");
}

} // namespace installer
