#pragma once

#include "installer/package_header.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// The installation without windows: copies the payload into a staging folder inside the
// installation folder, moves it into place once every record is whole, writes the uninstall
// list, makes the shortcuts and the uninstall registration and takes the product's fixed
// steps, all under one journal (installation_journal.h) whose commit comes after the last of
// them. A stop, or a failure anywhere, leaves the account as it was: the installation folder
// and every file outside it.

namespace installer {

struct InstallRequest {
    const PackageHeader& header;
    std::filesystem::path package_path;
    std::string install_folder;          // without trailing separator
    std::filesystem::path source_folder; // files copied from "the current folder"
    std::string programs_folder;         // P, ending in "/"
    std::string desktop_folder;          // ending in "/"
    // The user's own folders (home, data, configuration, menu, desktop, Program Files),
    // without trailing separator: never recorded as made by the installation.
    std::vector<std::string> base_folders;
    // The product steps make the installation folder the current one.
    bool make_install_dir_current = false;
};

struct InstallCallbacks {
    // Percent 0..100 and the target path of the record being copied.
    std::function<void(int percent, const std::string& path)> show_progress;
    // Called before each record; true when the user chose to quit.
    std::function<bool()> stop_requested;
};

enum class InstallOutcome { kFinished, kStopped, kFailed };

struct InstallResult {
    InstallOutcome outcome = InstallOutcome::kFailed;
    std::string failure_message; // the fatal text when kFailed
    std::string install_dir;     // D, ending in "/"
    std::string main_program_path;
};

InstallResult install_package(const InstallRequest& request, const InstallCallbacks& callbacks);

// The folders of the path, outermost first, the root left out.
std::vector<std::string> install_path_folders(const std::string& folder);

} // namespace installer
