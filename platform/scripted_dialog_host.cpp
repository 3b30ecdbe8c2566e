/*
 * Implements the test dialog hosts. Each dialog method first records what it was asked, then
 * answers from the front of its own queue, or from a fixed default once that queue is empty.
 * ScopedScriptedDialogs hands a fresh scripted host to set_dialog_host and keeps the host it
 * displaced, to put back on destruction. LoggingDialogHost writes a line for each message box and
 * then answers like the scripted host.
 */
#include "platform/scripted_dialog_host.h"

#include <QPrinter>

#include <fstream>

namespace platform {
namespace {

// Moves the front element out before popping it, so move-only answers work too; an empty queue
// gives back `fallback` unchanged.
template <typename T> T take_or(std::deque<T>& queue, T fallback) {
    if (queue.empty())
        return fallback;
    T value = std::move(queue.front());
    queue.pop_front();
    return value;
}

// A yes/no question answers kYes, the no-default variant answers kNo, and every other style
// answers kOk.
int default_answer(int style) {
    switch (style) {
    case kYesNoQuestion:
        return kYes;
    case kYesNoQuestionNoDefault:
        return kNo;
    default:
        return kOk;
    }
}

} // namespace

int ScriptedDialogHost::message_box(const std::string& text, const std::string& caption,
                                    int style) {
    boxes.push_back({text, caption, style});
    return take_or(box_answers, default_answer(style));
}

std::optional<std::string> ScriptedDialogHost::input_password(const std::string& title) {
    password_titles.push_back(title);
    return take_or(passwords, std::optional<std::string>());
}

std::optional<std::string> ScriptedDialogHost::open_file(const FileDialogRequest& request) {
    file_requests.push_back(request);
    return take_or(open_paths, std::optional<std::string>());
}

std::optional<std::string> ScriptedDialogHost::save_file(const FileDialogRequest& request) {
    file_requests.push_back(request);
    return take_or(save_paths, std::optional<std::string>());
}

std::optional<std::string> ScriptedDialogHost::browse_folder(const std::string& prompt) {
    return take_or(folders, std::optional<std::string>());
}

std::optional<std::uint32_t> ScriptedDialogHost::choose_colour(std::uint32_t initial) {
    return take_or(colours, std::optional<std::uint32_t>());
}

std::optional<FontChoice> ScriptedDialogHost::choose_font(const FontChoice& initial) {
    font_requests.push_back(initial);
    return take_or(fonts, std::optional<FontChoice>());
}

// The printer's layout is recorded before any answer is taken, so a cancelled dialog still leaves
// its preset in print_presets. A PDF answer switches output to that file and then sets the
// recorded layout again.
bool ScriptedDialogHost::print_dialog(QPrinter& printer, int /*last_page*/) {
    print_presets.push_back(printer.pageLayout());
    const std::optional<std::string> pdf = take_or(print_answers, std::optional<std::string>());
    if (!pdf)
        return false;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(*pdf));
    printer.setPageLayout(print_presets.back());
    return true;
}

// host_ keeps a raw pointer while ownership passes to the dialog slot; previous_ takes over the
// host that was installed before.
ScopedScriptedDialogs::ScopedScriptedDialogs() {
    auto host = std::make_unique<ScriptedDialogHost>();
    host_ = host.get();
    previous_ = set_dialog_host(std::move(host));
}

// The scripted host comes back from set_dialog_host and is dropped here, so pointers taken through
// operator-> must not outlive this object.
ScopedScriptedDialogs::~ScopedScriptedDialogs() {
    set_dialog_host(std::move(previous_));
}

int LoggingDialogHost::message_box(const std::string& text, const std::string& caption, int style) {
    // The stream is a temporary, so each line is written and closed before the answer is chosen; a
    // text that holds newlines spans several log lines.
    std::ofstream(log_path_, std::ios::app) << caption << '|' << style << '|' << text << '\n';
    return ScriptedDialogHost::message_box(text, caption, style);
}

} // namespace platform
