/*
 * Keeps the process-wide DialogHost, a QtDialogHost made on first use, which set_dialog_host swaps
 * out, returning the previous host.
 */
#include "platform/dialogs.h"

#include "platform/qt_dialog_host.h"

namespace platform {
namespace {
std::unique_ptr<DialogHost>& current_host() {
    static std::unique_ptr<DialogHost> host = std::make_unique<QtDialogHost>();
    return host;
}
} // namespace

DialogHost& dialogs() {
    return *current_host();
}

std::unique_ptr<DialogHost> set_dialog_host(std::unique_ptr<DialogHost> host) {
    std::swap(current_host(), host);
    return host;
}

} // namespace platform
