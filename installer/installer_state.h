#pragma once

#include "installer/package_header.h"

#include <optional>
#include <string>

// The installer's module-level state, shared by the start-up, the wizard and the engine.

namespace installer {

struct InstallerState {
    std::string g_package_path;
    PackageHeader g_package_header;
    int g_banner_width = 0;
    int g_banner_height = 0;
    std::string g_install_dir; // the proposal, then D with its trailing "/"
    bool g_installed = false;
    bool g_copying = false;
    std::string g_main_program_path;
    bool g_directory_set = false;
    // The first payload path that the uninstall list cannot name, found at start-up.
    std::optional<std::string> unrecordable_payload_name;
};

InstallerState& state();
// A fresh state; tests start each case from it.
void reset_state();

// Shows the error box (caption "错误", style 16) and ends the program at once: no further
// window event runs, so the package file stays.
[[noreturn]] void fail_with_message(const std::string& text);

} // namespace installer
