#pragma once

#include "installer/package_header.h"
#include "platform/setup_library.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

// What an installation does once its files are in place: shortcuts (its own or through the
// setup library), the uninstall list and the uninstall registration. A pure plan, so the order
// of every entry is fixed before anything is written.

namespace installer {

struct CallReg {
    platform::SetupRegistration registration;
    bool operator==(const CallReg&) const = default;
};
struct MakeShortcut {
    std::string path; // with ".desktop"
    std::string target;
    bool operator==(const MakeShortcut&) const = default;
};
struct MakeFolder {
    std::string path;
    bool operator==(const MakeFolder&) const = default;
};
struct WriteIniValue {
    std::string section;
    std::string key;
    std::string value;
    bool operator==(const WriteIniValue&) const = default;
};
struct WriteMachineValue {
    std::string key;
    std::string name;
    std::string value;
    bool operator==(const WriteMachineValue&) const = default;
};
struct OpenFolder {
    std::string path;
    bool operator==(const OpenFolder&) const = default;
};

using FinishingAction =
    std::variant<CallReg, MakeShortcut, MakeFolder, WriteIniValue, WriteMachineValue, OpenFolder>;

struct FinishingInput {
    const PackageHeader& header;
    std::string install_dir;     // D, ending in "/"
    std::string programs_folder; // P, ending in "/"
    std::string desktop_folder;  // ending in "/"
    std::string main_program_path;
    std::vector<std::string> installed_files;
    std::vector<std::string> payload_folders; // in the order made
    std::vector<std::string> created_folders; // deepest first
    std::vector<std::string> file_folders;    // of part A names, not of part B; deepest first
};

using platform::kUninstallKeyPrefix;
constexpr char kUninstallEntryName[] = " 卸载文件 ";

// Whether the package makes its own program group rather than leaving it to the library.
bool makes_program_group(const PackageHeader& header);
// Whether "uninstall.exe" is installed: uninstall support, or an uninstall entry of the group.
bool installs_uninstaller(const PackageHeader& header);

std::vector<FinishingAction> plan_finishing_actions(const FinishingInput& input);

// The uninstall list is GBK: the first of the paths it would name whose name GBK cannot hold
// (the installation folder, the payload path `payload_name` below it; the menu and desktop
// folders and the group's entries where the list names them), so that no record names a file
// that is not there. Folders without trailing separator.
std::optional<std::string>
path_the_records_cannot_name(const PackageHeader& header, const std::string& install_folder,
                             const std::optional<std::string>& payload_name,
                             const std::string& programs_folder, const std::string& desktop_folder);

} // namespace installer
