#pragma once

#include "platform/dialogs.h"

#include <QPageLayout>

#include <deque>
#include <vector>

namespace platform {

struct ShownBox {
    std::string text;
    std::string caption;
    int style = 0;
};

// A dialog host for tests: records every box and answers from queues. An empty queue answers
// the box's default button, or "cancelled" for the other dialogs.
class ScriptedDialogHost : public DialogHost {
public:
    std::vector<ShownBox> boxes;
    std::deque<int> box_answers;
    std::deque<std::optional<std::string>> passwords;
    std::deque<std::optional<std::string>> open_paths;
    std::deque<std::optional<std::string>> save_paths;
    std::deque<std::optional<std::string>> folders;
    std::deque<std::optional<std::uint32_t>> colours;
    std::vector<FileDialogRequest> file_requests;
    std::vector<std::string> password_titles;

    int message_box(const std::string& text, const std::string& caption, int style) override;
    std::optional<std::string> input_password(const std::string& title) override;
    std::optional<std::string> open_file(const FileDialogRequest& request) override;
    std::optional<std::string> save_file(const FileDialogRequest& request) override;
    std::optional<std::string> browse_folder(const std::string& prompt) override;
    std::optional<std::uint32_t> choose_colour(std::uint32_t initial) override;

    std::deque<std::optional<FontChoice>> fonts;
    std::vector<FontChoice> font_requests; // the initial font of each dialog
    std::optional<FontChoice> choose_font(const FontChoice& initial) override;

    // Print dialogs: each answer is a PDF file to print to, or nullopt for a cancel; the
    // printers' presets are kept in order.
    std::deque<std::optional<std::string>> print_answers;
    std::vector<QPageLayout> print_presets;
    bool print_dialog(QPrinter& printer, int last_page) override;
};

// Installs a scripted host for the lifetime of the object and puts the previous one back.
class ScopedScriptedDialogs {
public:
    ScopedScriptedDialogs();
    ~ScopedScriptedDialogs();
    ScopedScriptedDialogs(const ScopedScriptedDialogs&) = delete;
    ScopedScriptedDialogs& operator=(const ScopedScriptedDialogs&) = delete;
    ScriptedDialogHost* operator->() { return host_; }
    ScriptedDialogHost& operator*() { return *host_; }

private:
    ScriptedDialogHost* host_;
    std::unique_ptr<DialogHost> previous_;
};

} // namespace platform

namespace platform {

// For unattended runs of a whole program: answers like the scripted host and appends every
// box to a log file, one line "caption|style|text" each.
class LoggingDialogHost : public ScriptedDialogHost {
public:
    explicit LoggingDialogHost(std::string log_path) : log_path_(std::move(log_path)) {}
    int message_box(const std::string& text, const std::string& caption, int style) override;

private:
    std::string log_path_;
};

} // namespace platform
