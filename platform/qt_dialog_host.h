#pragma once

#include "platform/dialogs.h"

namespace platform {

// The real dialogs: Qt message boxes and file dialogs, task-modal and without owner.
class QtDialogHost : public DialogHost {
public:
    int message_box(const std::string& text, const std::string& caption, int style) override;
    std::optional<std::string> input_password(const std::string& title) override;
    std::optional<std::string> open_file(const FileDialogRequest& request) override;
    std::optional<std::string> save_file(const FileDialogRequest& request) override;
    std::optional<std::string> browse_folder(const std::string& prompt) override;
    std::optional<std::uint32_t> choose_colour(std::uint32_t initial) override;

    std::optional<FontChoice> choose_font(const FontChoice& initial) override;

    bool print_dialog(QPrinter& printer, int last_page) override;
};

// "BMP位图|*.bmp|" becomes "BMP位图 (*.bmp)"; pairs are joined with ";;".
std::string to_qt_file_filter(const std::string& filter);

} // namespace platform
