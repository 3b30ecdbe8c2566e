/*
 * Keeps one InstallerState for the whole process, made on the first call to state(); reset_state
 * assigns a fresh one over it in place.
 */
#include "installer/installer_state.h"

#include "platform/dialogs.h"
#include "platform/program_end.h"

namespace installer {

InstallerState& state() {
    static InstallerState current;
    return current;
}

void reset_state() {
    state() = InstallerState{};
}

void fail_with_message(const std::string& text) {
    platform::dialogs().message_box(text, "错误", platform::kError);
    platform::end_program_now(0);
}

} // namespace installer
