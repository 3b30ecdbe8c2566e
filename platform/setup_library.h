#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The setup library "libsetup.so": a folder picker, control registration and the product's
// menu, desktop and uninstall registration. Loaded by name on first use.

namespace platform {

// The machine store's key of an uninstall registration: this, then the title.
constexpr char kUninstallKeyPrefix[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

struct SetupRegistration {
    std::string title;
    std::string install_dir; // with its trailing separator
    std::string main_program;
    int start_menu = 0;
    int desktop = 0;
    int uninstall = 0;
    bool operator==(const SetupRegistration&) const = default;
};

class SetupLibrary {
public:
    virtual ~SetupLibrary() = default;
    // The chosen folder, or empty when the user cancelled.
    virtual std::string view_dir(const std::string& prompt) = 0;
    // Non-zero when the control was registered.
    virtual int regocx(const std::string& path, const std::string& info) = 0;
    // Empty when what the installer relies on the call for was made (made_by_reg); else the
    // first file that is not there or holds not what it should.
    virtual std::optional<std::filesystem::path> reg(const SetupRegistration& registration) = 0;
};

// What the installer relies on `reg` for, and so all that it may change: the program group's
// entries, the desktop shortcut and, for the uninstall registration, the machine store.
struct RegOutputs {
    std::vector<std::filesystem::path> shortcuts;
    std::vector<std::filesystem::path> folders; // made for them, outermost first
    bool registers_uninstaller = false;
};
RegOutputs made_by_reg(const SetupRegistration& registration);
// The store that `regocx` records a control in.
std::filesystem::path changed_by_regocx();

// Loads `library` with dlopen on the first call and looks each export up on its first call; a
// missing library or export calls `fatal` with a text naming both.
std::unique_ptr<SetupLibrary>
make_loaded_setup_library(std::string library,
                          std::function<void(const std::string& message)> fatal);
std::string setup_library_missing_message(const std::string& library, const std::string& symbol);

SetupLibrary& setup_library();
std::unique_ptr<SetupLibrary> set_setup_library(std::unique_ptr<SetupLibrary> library);

// Records calls and answers from queues; for tests.
class RecordingSetupLibrary : public SetupLibrary {
public:
    std::vector<std::string> prompts;
    std::vector<std::string> folders; // answers of view_dir, in order
    std::vector<std::pair<std::string, std::string>> regocx_calls;
    int regocx_result = 1;
    std::vector<SetupRegistration> reg_calls;

    std::string view_dir(const std::string& prompt) override;
    int regocx(const std::string& path, const std::string& info) override;
    std::optional<std::filesystem::path> reg(const SetupRegistration& registration) override;
};

// The C ABI of the library: GBK texts; ViewDir's buffer holds 257 bytes.
constexpr int kViewDirBufferSize = 257;
extern "C" {
using ViewDirFunction = void (*)(void* window, const char* prompt, char* buffer);
using RegocxFunction = int (*)(const char* path, const char* info);
using RegFunction = void (*)(const char* title, const char* install_dir, const char* main_program,
                             int start_menu, int desktop, int uninstall);
}

} // namespace platform
