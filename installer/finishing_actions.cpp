#include "installer/finishing_actions.h"

#include "platform/desktop.h"
#include "platform/desktop_entry.h"
#include "platform/registry.h"

#include <filesystem>

namespace installer {

std::vector<platform::ProfileValue> uninstall_list_of(const std::vector<FinishingAction>& actions) {
    std::vector<platform::ProfileValue> values;
    for (const FinishingAction& action : actions)
        if (const auto* value = std::get_if<WriteIniValue>(&action))
            values.push_back({value->section, value->key, value->value});
    return values;
}

void perform_finishing_actions(const std::vector<FinishingAction>& actions) {
    struct Performer {
        void operator()(const CallReg& a) { platform::setup_library().reg(a.registration); }
        void operator()(const MakeShortcut& a) {
            platform::create_shortcut(a.path, a.target, false);
        }
        void operator()(const MakeFolder& a) {
            std::error_code ignored;
            std::filesystem::create_directory(a.path, ignored);
        }
        void operator()(const WriteIniValue&) {} // written before, with the list
        void operator()(const WriteMachineValue& a) {
            platform::registry_write_text(platform::RegistryHive::kLocalMachine, a.key, a.name,
                                          a.value);
        }
        void operator()(const OpenFolder& a) { platform::desktop().open_file(a.path); }
    };
    Performer performer;
    for (const FinishingAction& action : actions)
        std::visit(performer, action);
}

} // namespace installer
