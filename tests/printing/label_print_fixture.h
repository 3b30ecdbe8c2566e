#pragma once

#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/scripted_dialog_host.h"
#include "printing/label_print_window.h"
#include "printing/print_records.h"
#include "support/choose.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace printing {

// A label print window off-screen over a 50 x 30 mm label holding an EAN-13 symbol at
// magnification 1.00 with its digits, in a scratch folder with scripted dialogs, a recording
// desktop and a fixed date.
class LabelPrintTest : public ::testing::Test {
public:
    static constexpr const char* kOwnCode = "6901234567892";
    // The barcode element's rectangle in the label, hundredths of a millimetre.
    static constexpr float kBarcodeLeft = 600, kBarcodeTop = 200;
    static constexpr float kBarcodeRight = 4329, kBarcodeBottom = 2793;

protected:
    LabelPrintTest();
    ~LabelPrintTest() override;

    LabelPrintWindow& open();
    // Opens the window shown and active, at a size that leaves room around it.
    LabelPrintWindow& open_shown();
    // Clicks into a box and types over its text with key events to the focused window, as
    // the user does.
    static void type_into(QWidget* box, const QString& keys);
    LabelPrintControls& c() { return window_->controls(); }
    // Distinct valid EAN-13 codes, one for each label number.
    static std::vector<std::string> numbered_codes(int count);
    // The page nodes' labels and, for each, its codes.
    struct TreePage {
        std::string text;
        std::vector<std::string> codes;
        bool operator==(const TreePage&) const = default;
    };
    std::vector<TreePage> tree();
    // Makes a top-level node, or its child, the tree's current node.
    void select_tree_node(int row, int child = -1);
    std::string status(int part) const;

    test_support::ScratchFolder scratch_;
    platform::ScopedScriptedDialogs dialogs_;
    platform::RecordingDesktopHost* desktop_;
    std::unique_ptr<platform::DesktopHost> previous_desktop_;
    std::unique_ptr<LabelPrintWindow> window_;
};

using test_support::choose;

} // namespace printing
