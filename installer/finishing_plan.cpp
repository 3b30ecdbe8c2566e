/*
 * Builds the ordered list of finishing steps from the package header and the installation's paths,
 * without touching the disk. Plan::build puts the shortcut steps first. It then adds numbered
 * records for the files, the uninstaller and its list, and the folders, and ends with the machine
 * registration when uninstall support is on. One counter serves every record call, so each
 * record's key is its place among all records. makes_program_group decides whether the package
 * builds its own program group or leaves shortcuts to the setup library; installs_uninstaller and
 * path_the_records_cannot_name follow the same rule.
 */
#include "installer/finishing_plan.h"

#include "installer/payload_walk.h"
#include "platform/gbk.h"

namespace installer {
namespace {

// Everything after the last '/', or the whole path when it has none; "a/b/c" gives "c".
std::string file_part(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Everything before the last '/'. A path without one comes back whole, so "Tools" gives "Tools",
// not an empty string.
std::string directory_part(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(0, slash);
}

// The name only marks the uninstall entry while the header has no uninstall support; with support
// on, the same entry falls through to the folder or shortcut branches.
bool is_uninstall_entry(const ShortcutEntry& entry, const PackageHeader& header) {
    return file_part(to_native_separators(entry.name)) == kUninstallEntryName &&
           !header.uninstall_support;
}

class Plan {
public:
    explicit Plan(const FinishingInput& in) : in_(in), h_(in.header) {}

    // Call once per Plan: the action list is moved out at the end.
    std::vector<FinishingAction> build() {
        shortcut_steps();
        for (const std::string& file : in_.installed_files)
            record(file);
        record(in_.install_dir + "uninstall.exe");
        record(in_.install_dir + "uninstall.ini");
        for (const std::string& folder : in_.file_folders)
            record(folder);
        // Payload folders are held parents first; walking them backwards records each folder
        // before the folder that holds it.
        for (auto it = in_.payload_folders.rbegin(); it != in_.payload_folders.rend(); ++it)
            record(*it);
        for (const std::string& folder : in_.created_folders)
            record(folder);
        if (h_.uninstall_support)
            registration();
        return std::move(actions_);
    }

private:
    void reg(int start_menu, int desktop, int uninstall) {
        actions_.push_back(CallReg{{h_.package_title, in_.install_dir, in_.main_program_path,
                                    start_menu, desktop, uninstall}});
    }
    // Pre-increment makes the first record's key "1", the next "2", and so on across all sections
    // of the plan.
    void record(const std::string& path) {
        actions_.push_back(WriteIniValue{"uninstall", std::to_string(++records_), path});
    }
    void shortcut(const std::string& path, const std::string& target) {
        actions_.push_back(MakeShortcut{path + ".desktop", target});
    }
    std::string name(std::size_t i) const { return to_native_separators(h_.shortcuts[i].name); }
    std::string target(std::size_t i) const { return to_native_separators(h_.shortcuts[i].target); }

    void shortcut_steps() {
        // The flags are passed to the library as 0 or 1.
        const int desktop = h_.desktop_shortcut, uninstall = h_.uninstall_support;
        // Older formats never build their own group; the library gets the start menu flag as it
        // is.
        if (h_.format_version < 3)
            return reg(h_.start_menu_shortcuts, desktop, uninstall);
        // With no entries, a start menu shortcut is asked for only when the main shortcut is also
        // wanted.
        if (h_.shortcuts.empty())
            return reg(h_.start_menu_shortcuts && h_.main_shortcut, desktop, uninstall);
        if (!makes_program_group(h_))
            return reg(h_.start_menu_shortcuts, desktop, uninstall);
        program_group_steps();
    }

    void program_group_steps() {
        // Here the library only makes the desktop shortcut. The group and the uninstaller shortcut
        // are made below by this plan.
        reg(0, h_.desktop_shortcut, 0);
        const std::string& P = in_.programs_folder;
        const std::string uninstaller = in_.install_dir + "uninstall.exe";
        bool uninstall_shortcut_made = false;
        for (std::size_t i = 0; i < h_.shortcuts.size(); ++i) {
            if (is_uninstall_entry(h_.shortcuts[i], h_)) {
                uninstall_shortcut_made = true;
                // The group is the folder part of the entry's name. For an entry named "Tools/"
                // followed by the uninstall name, the group is P + "Tools"; the shortcut is
                // recorded before its folder.
                const std::string group = P + directory_part(name(i));
                shortcut(group + "/卸载", uninstaller);
                record(group + "/卸载.desktop");
                record(group);
            } else if (h_.shortcuts[i].kind == 0) {
                actions_.push_back(MakeFolder{P + target(i)});
            } else {
                shortcut(P + name(i), in_.install_dir + target(i));
            }
        }
        // Index 0 is present: this path is only reached when makes_program_group holds, which
        // needs a non-empty list.
        const bool first_is_folder = h_.shortcuts[0].kind == 0;
        if (h_.main_shortcut) {
            // The main shortcut goes into the folder named by the first entry's name, under the
            // package title.
            shortcut(P + name(0) + "/" + h_.package_title, in_.main_program_path);
            record(P + name(0) + "/" + h_.package_title + ".desktop");
        }
        // The Info section and the group's records are written only when an uninstaller is
        // installed, by either route.
        if (uninstall_shortcut_made || h_.uninstall_support) {
            if (h_.uninstall_support)
                shortcut(first_is_folder ? P + name(0) + "/卸载" : P + "卸载", uninstaller);
            info_section();
            // Entries are recorded last to first. With entries [folder "App", shortcut "App/Run"],
            // "App/Run.desktop" is recorded before "App". Folder entries use their target, as
            // MakeFolder does.
            for (std::size_t i = h_.shortcuts.size(); i-- > 0;)
                record(h_.shortcuts[i].kind == 0 ? P + target(i) : P + name(i) + ".desktop");
            if (h_.uninstall_support && first_is_folder) {
                record(P + name(0) + "/卸载.desktop");
                record(P + name(0));
            } else if (h_.uninstall_support) {
                record(P + "卸载.desktop");
            }
        }
        actions_.push_back(OpenFolder{first_is_folder ? P + name(0) : P});
    }

    void info_section() {
        std::string dir = in_.install_dir;
        // Drops the trailing '/' that install_dir always has; an empty install_dir would break
        // this.
        dir.pop_back();
        actions_.push_back(WriteIniValue{"Info", "title", h_.package_title});
        actions_.push_back(WriteIniValue{"Info", "InstallDir", dir});
        if (h_.desktop_shortcut)
            actions_.push_back(WriteIniValue{"Info", "LinkFileName",
                                             in_.desktop_folder + h_.package_title + ".desktop"});
    }

    void registration() {
        const std::string key = kUninstallKeyPrefix + h_.package_title;
        actions_.push_back(WriteIniValue{"unreg", "1", key});
        // The icon value is the main program path with ",-0" appended.
        actions_.push_back(WriteMachineValue{key, "DisplayIcon", in_.main_program_path + ",-0"});
        actions_.push_back(WriteMachineValue{key, "DisplayName", h_.package_title});
        actions_.push_back(
            WriteMachineValue{key, "UninstallString", in_.install_dir + "uninstall.exe"});
    }

    const FinishingInput& in_;
    const PackageHeader& h_;
    std::vector<FinishingAction> actions_;
    int records_ = 0;
};

} // namespace

bool makes_program_group(const PackageHeader& header) {
    // All three must hold: format 3 or newer, at least one entry, and the start menu flag.
    return header.format_version >= 3 && !header.shortcuts.empty() && header.start_menu_shortcuts;
}

bool installs_uninstaller(const PackageHeader& header) {
    if (header.uninstall_support)
        return true;
    if (!makes_program_group(header))
        return false;
    for (const ShortcutEntry& entry : header.shortcuts)
        if (is_uninstall_entry(entry, header))
            return true;
    return false;
}

std::vector<FinishingAction> plan_finishing_actions(const FinishingInput& input) {
    return Plan(input).build();
}

std::optional<std::string>
path_the_records_cannot_name(const PackageHeader& header, const std::string& install_folder,
                             const std::optional<std::string>& payload_name,
                             const std::string& programs_folder,
                             const std::string& desktop_folder) {
    // The installation folder is checked first, so it is reported ahead of any path below it.
    std::vector<std::string> named = {install_folder};
    if (payload_name)
        named.push_back(install_folder + "/" + *payload_name);
    if (makes_program_group(header)) {
        named.push_back(programs_folder);
        for (const ShortcutEntry& entry : header.shortcuts)
            named.push_back(programs_folder + "/" +
                            to_native_separators(entry.kind == 0 ? entry.target : entry.name));
        // The main shortcut's title path is named whether or not the main shortcut is made.
        named.push_back(programs_folder + "/" + header.package_title);
    }
    if (makes_program_group(header) && header.desktop_shortcut)
        named.push_back(desktop_folder);
    // Paths are tested in the order built, and only the first that GBK cannot hold is returned.
    for (const std::string& path : named)
        if (!platform::gbk_holds(path))
            return path;
    return std::nullopt;
}

} // namespace installer
