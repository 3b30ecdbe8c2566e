#include "platform/desktop_entry.h"
#include "platform/dialogs.h"
#include "platform/folders.h"
#include "platform/gbk.h"
#include "platform/registry.h"
#include "platform/setup_library.h"

#include <cstring>
#include <filesystem>
#include <string>

// libsetup.so: the setup library the wizard loads by name. Texts are GBK.

namespace {

namespace fs = std::filesystem;

constexpr char kControlsKey[] = "SOFTWARE\\Wendrel\\Controls";

std::string text(const char* gbk) {
    return gbk != nullptr ? platform::gbk_to_utf8(gbk) : std::string();
}

void register_uninstaller(const std::string& title, const std::string& dir,
                          const std::string& main_program) {
    const std::string key = platform::kUninstallKeyPrefix + title;
    platform::registry_write_texts(platform::RegistryHive::kLocalMachine,
                                   {{key, "DisplayIcon", main_program + ",-0"},
                                    {key, "DisplayName", title},
                                    {key, "UninstallString", dir + "uninstall.exe"}});
}

} // namespace

extern "C" {

// The chosen folder as 0-terminated text into the 257-byte buffer; a cancelled choice, or a
// folder that does not fit, leaves it empty.
__attribute__((visibility("default"))) void ViewDir(void* window, const char* prompt,
                                                    char* buffer) {
    const auto chosen = platform::dialogs().browse_folder(text(prompt));
    const std::string folder = chosen ? platform::utf8_to_gbk(*chosen) : std::string();
    if (folder.size() >= static_cast<std::size_t>(platform::kViewDirBufferSize)) {
        buffer[0] = '\0';
        return;
    }
    std::memcpy(buffer, folder.c_str(), folder.size() + 1);
}

// No component model here: the control is recorded with its information in the machine store.
// A record that cannot be made sure of (the store's folder not synced) is put back as it was,
// so that 0 always means the store holds what it held before.
__attribute__((visibility("default"))) int regocx(const char* path, const char* info) {
    const std::string file = text(path);
    std::error_code unreadable;
    if (!fs::is_regular_file(file, unreadable))
        return 0;
    using platform::RegistryHive;
    const bool recorded =
        platform::registry_has_value(RegistryHive::kLocalMachine, kControlsKey, file);
    const std::string earlier =
        platform::registry_read_text(RegistryHive::kLocalMachine, kControlsKey, file);
    if (platform::registry_write_text(RegistryHive::kLocalMachine, kControlsKey, file, text(info)))
        return 1;
    if (recorded)
        platform::registry_write_text(RegistryHive::kLocalMachine, kControlsKey, file, earlier);
    else
        platform::registry_delete_value(RegistryHive::kLocalMachine, kControlsKey, file);
    return 0;
}

// The product's group with the main program, its desktop shortcut, the uninstaller's entry
// and the uninstall registration, as the flags ask.
__attribute__((visibility("default"))) void reg(const char* title_gbk, const char* dir_gbk,
                                                const char* main_gbk, int start_menu, int desktop,
                                                int uninstall) {
    const std::string title = text(title_gbk), dir = text(dir_gbk), main = text(main_gbk);
    const fs::path group = platform::programs_folder() / title;
    std::error_code ignored;
    if (start_menu || uninstall)
        fs::create_directories(group, ignored);
    if (start_menu && !main.empty())
        platform::create_shortcut(group / title, main, false);
    if (desktop && !main.empty()) {
        fs::create_directories(platform::desktop_folder(), ignored);
        platform::create_shortcut(platform::desktop_folder() / title, main, true);
    }
    if (uninstall) {
        platform::create_shortcut(group / "卸载", dir + "uninstall.exe", false);
        register_uninstaller(title, dir, main);
    }
}

} // extern "C"
