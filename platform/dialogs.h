#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QPrinter;

// Every message box and common dialog of the programs goes through one host, so tests can
// script the answers and no test ever blocks on a real modal dialog.

namespace platform {

// Message-box styles as the programs name them.
enum MessageStyle : int {
    kPlain = 0,
    kError = 16,
    kOkCancelQuestion = 33,
    kYesNoQuestion = 36,
    kWarning = 48,
    kInformation = 64,
    kYesNoQuestionNoDefault = 292,
};

// Which button closed a message box.
enum MessageAnswer : int { kOk = 1, kCancel = 2, kYes = 6, kNo = 7 };

struct FileDialogRequest {
    std::string title;
    std::string filter;       // "描述|*.ext|..." pairs, as the forms give them
    std::string initial_path; // folder or file name to start from
};

// A font as the font dialog gives it: face, size in points, bold, colour 0x00BBGGRR.
struct FontChoice {
    std::string face = "宋体";
    int size = 16;
    bool bold = false;
    std::uint32_t colour = 0;
    bool operator==(const FontChoice&) const = default;
};

class DialogHost {
public:
    virtual ~DialogHost() = default;
    virtual int message_box(const std::string& text, const std::string& caption, int style) = 0;
    // A password input box: empty optional when the user cancels.
    virtual std::optional<std::string> input_password(const std::string& title) = 0;
    virtual std::optional<std::string> open_file(const FileDialogRequest& request) = 0;
    virtual std::optional<std::string> save_file(const FileDialogRequest& request) = 0;
    virtual std::optional<std::string> browse_folder(const std::string& prompt) = 0;
    // Colours are 0x00BBGGRR words.
    virtual std::optional<std::uint32_t> choose_colour(std::uint32_t initial) = 0;

    // The font dialog with a colour button: empty optional when the user cancels.
    virtual std::optional<FontChoice> choose_font(const FontChoice& initial) = 0;

    // The system print dialog over a printer that the caller has preset with paper and
    // orientation; false when the user cancels. The printer or file chosen, the page range
    // (within 1 to last_page) and the copies are set on it.
    virtual bool print_dialog(QPrinter& printer, int last_page) = 0;
};

DialogHost& dialogs();
// Replaces the host; returns the previous one so a test can put it back.
std::unique_ptr<DialogHost> set_dialog_host(std::unique_ptr<DialogHost> host);

} // namespace platform
