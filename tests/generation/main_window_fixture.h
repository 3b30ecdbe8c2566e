#pragma once

#include "generation/main_window.h"
#include "generation/program_globals.h"
#include "platform/desktop.h"
#include "platform/scripted_dialog_host.h"
#include "support/choose.h"
#include "support/scratch_folder.h"
#include "support/when_modal.h"

#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace generation {

// A main window off-screen in a scratch program folder, with scripted dialogs and a desktop
// that records what it is asked to open.
class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest();
    ~MainWindowTest() override;

    MainControls& c() { return window_->controls(); }
    symbols::PreviewLayout& preview() { return window_->preview_layout(); }
    // The texts of the boxes shown so far, and forgets them.
    std::vector<std::string> take_box_texts();
    // Rows of the batch list: code, type name and check state.
    struct Row {
        std::string code;
        std::string type;
        bool checked;
        bool operator==(const Row&) const = default;
    };
    std::vector<Row> rows();
    // Replaces the batch list's rows; codes marked with a leading '-' are unchecked.
    void put_rows(const std::vector<std::string>& codes, const char* type = "EAN-13");
    // Makes the row current and clicks it, as the mouse does.
    void click_row(int row);
    // Generates a run as the user would, with the page's controls.
    void generate(int type, const char* start, const char* count, QRadioButton* mode = nullptr);

    test_support::ScratchFolder scratch_;
    platform::ScopedScriptedDialogs dialogs_;
    platform::RecordingDesktopHost* desktop_;
    std::unique_ptr<platform::DesktopHost> previous_desktop_;
    std::unique_ptr<MainWindow> window_;
};

using test_support::choose;

using test_support::when_modal;

} // namespace generation
