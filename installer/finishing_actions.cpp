/*
 * Carries out a finishing plan. uninstall_list_of pulls the uninstall list entries out of the plan
 * so they can be written in one go. perform_finishing_actions visits every other kind of step in
 * plan order and reports each path to the ChangeNotes before changing it, so an undo can put it
 * back. open_planned_folders is the only step that shows anything, and it is kept apart so it can
 * run after the installation is committed.
 */
#include "installer/finishing_actions.h"

#include "platform/desktop.h"
#include "platform/desktop_entry.h"
#include "platform/registry.h"

#include <filesystem>

namespace installer {

// Plan order is kept, so the numbered keys the plan gave the records stay in sequence in the
// written list.
std::vector<platform::ProfileValue> uninstall_list_of(const std::vector<FinishingAction>& actions) {
    std::vector<platform::ProfileValue> values;
    for (const FinishingAction& action : actions)
        if (const auto* value = std::get_if<WriteIniValue>(&action))
            values.push_back({value->section, value->key, value->value});
    return values;
}

void perform_finishing_actions(const std::vector<FinishingAction>& actions, ChangeNotes& note) {
    using platform::RegistryHive;
    // The machine store is resolved to one file once; every step that touches the machine store
    // notes this same path.
    const std::string machine = platform::registry_hive_file(RegistryHive::kLocalMachine).string();
    struct Performer {
        ChangeNotes& note;
        const std::string& machine;
        void operator()(const CallReg& a) {
            // The library is first asked what it would produce, so its shortcuts and, for an
            // uninstaller registration, the machine store file are noted before the call changes
            // them. A path that reg returns is one it was to create and did not.
            const platform::RegOutputs outputs = platform::made_by_reg(a.registration);
            std::vector<std::string> changed;
            for (const std::filesystem::path& shortcut : outputs.shortcuts)
                changed.push_back(shortcut.string());
            if (outputs.registers_uninstaller)
                changed.push_back(machine);
            note.before_writing(changed);
            if (const auto missing = platform::setup_library().reg(a.registration))
                throw StepFailure{create_failed(missing->string())};
        }
        void operator()(const MakeShortcut& a) {
            note.before_writing({platform::with_shortcut_extension(a.path).string()});
            check_file(platform::create_shortcut(a.path, a.target, false));
        }
        void operator()(const MakeFolder& a) {
            // A folder that cannot be made is passed over, as the records allow.
            note.make_folders({a.path});
        }
        void operator()(const WriteIniValue&) {} // written before, with the list
        // The machine store file is noted before each value, even when several values go into it.
        void operator()(const WriteMachineValue& a) {
            note.before_writing({machine});
            if (!platform::registry_write_text(RegistryHive::kLocalMachine, a.key, a.name, a.value))
                throw StepFailure{write_failed(machine)};
        }
        void operator()(const OpenFolder&) {} // once the installation is whole
    };
    Performer performer{note, machine};
    for (const FinishingAction& action : actions)
        std::visit(performer, action);
}

void open_planned_folders(const std::vector<FinishingAction>& actions) {
    for (const FinishingAction& action : actions)
        if (const auto* open = std::get_if<OpenFolder>(&action))
            platform::desktop().open_file(open->path);
}

} // namespace installer
