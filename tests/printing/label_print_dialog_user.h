#pragma once

#include "platform/scripted_dialog_host.h"

#include <filesystem>
#include <memory>

// The system print dialog, shown for real and answered by keys and clicks as the user answers
// it; every other box stays scripted.

namespace printing {

// What the user chooses in the print dialog before pressing its print button.
struct PrintDialogChoice {
    std::filesystem::path pdf; // "Print to File (PDF)" into this file
    int from = 0;              // pages from .. to; 0 leaves "all pages"
    int to = 0;
    int copies = 1;
    bool collate = true;
};

// Answers the next print dialog that opens with `choice`, whoever opens it (the label print
// window through the dialog host, the report's print preview by itself).
void answer_next_print_dialog(const PrintDialogChoice& choice);

class RealPrintDialog {
public:
    RealPrintDialog();
    ~RealPrintDialog();
    RealPrintDialog(const RealPrintDialog&) = delete;
    RealPrintDialog& operator=(const RealPrintDialog&) = delete;

    // Answers the next print dialog that opens with `choice`.
    void answer_next(const PrintDialogChoice& choice);
    platform::ScriptedDialogHost& boxes() { return *host_; }

private:
    platform::ScriptedDialogHost* host_;
    std::unique_ptr<platform::DialogHost> previous_;
};

} // namespace printing
