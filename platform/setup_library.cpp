/*
 * Binds the setup library's C exports and keeps the process-wide SetupLibrary slot.
 * LoadedSetupLibrary opens the shared object on its first lookup, resolves an export on every
 * call, converts texts to GBK on the way in and back to UTF-8 on the way out. Because the export
 * `reg` returns nothing, its success is judged afterwards by checking on disk and in the store
 * what made_by_reg says it must create. The slot starts out holding a RecordingSetupLibrary;
 * set_setup_library swaps in another and returns the old one.
 */
#include "platform/setup_library.h"

#include "platform/desktop_entry.h"
#include "platform/folders.h"
#include "platform/gbk.h"
#include "platform/registry.h"

#include <dlfcn.h>

#include <cstring>
#include <filesystem>

namespace platform {
namespace {

// A bare name is looked for beside the executable first, as a program's own libraries are. The
// run path is no substitute: it belongs to whoever calls dlopen, and tools that wrap dlopen (the
// sanitizers) become that caller.
void* open_library(const std::string& library) {
    // If /proc/self/exe cannot be read, `failed` is set and the plain dlopen below is used. A name
    // containing '/' is always passed to dlopen as given.
    std::error_code failed;
    const std::filesystem::path executable =
        std::filesystem::read_symlink("/proc/self/exe", failed);
    const std::filesystem::path beside = executable.parent_path() / library;
    if (!failed && library.find('/') == std::string::npos &&
        std::filesystem::exists(beside, failed))
        return dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL);
    return dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
}

std::optional<std::filesystem::path> missing_output_of_reg(const SetupRegistration& r);

class LoadedSetupLibrary : public SetupLibrary {
public:
    LoadedSetupLibrary(std::string library, std::function<void(const std::string&)> fatal)
        : library_(std::move(library)), fatal_(std::move(fatal)) {}
    // Closes the library only if a lookup actually opened it.
    ~LoadedSetupLibrary() override {
        if (handle_ != nullptr)
            dlclose(handle_);
    }

    // The buffer is filled with spaces and terminated before the call, and terminated again after
    // it, so a library that fills all 257 bytes still yields a terminated string. A library that
    // writes nothing gives 256 spaces, not an empty text.
    std::string view_dir(const std::string& prompt) override {
        auto* view_dir = symbol<ViewDirFunction>("ViewDir");
        char buffer[kViewDirBufferSize];
        std::memset(buffer, ' ', kViewDirBufferSize - 1);
        buffer[kViewDirBufferSize - 1] = '\0';
        view_dir(nullptr, utf8_to_gbk(prompt).c_str(), buffer);
        buffer[kViewDirBufferSize - 1] = '\0';
        return gbk_to_utf8(buffer);
    }

    int regocx(const std::string& path, const std::string& info) override {
        auto* regocx = symbol<RegocxFunction>("regocx");
        return regocx(utf8_to_gbk(path).c_str(), utf8_to_gbk(info).c_str());
    }

    // The export reports nothing, so the result comes entirely from missing_output_of_reg.
    std::optional<std::filesystem::path> reg(const SetupRegistration& r) override {
        auto* reg = symbol<RegFunction>("reg");
        reg(utf8_to_gbk(r.title).c_str(), utf8_to_gbk(r.install_dir).c_str(),
            utf8_to_gbk(r.main_program).c_str(), r.start_menu, r.desktop, r.uninstall);
        return missing_output_of_reg(r);
    }

private:
    // A failed dlopen leaves handle_ null, so the next lookup tries to open the library again. The
    // export is looked up with dlsym on every call and is not cached.
    template <typename Function> Function symbol(const char* name) {
        if (handle_ == nullptr)
            handle_ = open_library(library_);
        void* found = handle_ != nullptr ? dlsym(handle_, name) : nullptr;
        if (found == nullptr)
            fatal_(setup_library_missing_message(library_, name));
        return reinterpret_cast<Function>(found);
    }

    std::string library_;
    std::function<void(const std::string&)> fatal_;
    void* handle_ = nullptr;
};

// Without a loaded library every call is fatal; the program installs the real one at start.
std::unique_ptr<SetupLibrary>& current_library() {
    // A function-local static, so the slot is created on first use.
    static std::unique_ptr<SetupLibrary> library = std::make_unique<RecordingSetupLibrary>();
    return library;
}

// The library answers nothing: what it made is looked at.
std::optional<std::filesystem::path> missing_output_of_reg(const SetupRegistration& r) {
    // Shortcuts are checked in made_by_reg's order and the first one that is not a regular file is
    // returned; folders are not checked. The three uninstall values must match exactly. For
    // example, install_dir "/opt/x/" requires UninstallString "/opt/x/uninstall.exe", and any
    // mismatch reports the machine hive file.
    const RegOutputs outputs = made_by_reg(r);
    for (const std::filesystem::path& shortcut : outputs.shortcuts) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(shortcut, error))
            return shortcut;
    }
    if (!outputs.registers_uninstaller)
        return std::nullopt;
    const std::string key = kUninstallKeyPrefix + r.title;
    const std::pair<const char*, std::string> values[] = {
        {"DisplayIcon", r.main_program + ",-0"},
        {"DisplayName", r.title},
        {"UninstallString", r.install_dir + "uninstall.exe"},
    };
    for (const auto& [name, value] : values)
        if (registry_read_text(RegistryHive::kLocalMachine, key, name) != value)
            return registry_hive_file(RegistryHive::kLocalMachine);
    return std::nullopt;
}

} // namespace

// With start_menu=1, desktop=0, uninstall=1 and a main program, this gives folders [group] and the
// shortcuts group/title and group/卸载, each with the shortcut extension, and registers_uninstaller
// true. Without a main program, only the uninstall shortcut remains.
RegOutputs made_by_reg(const SetupRegistration& r) {
    RegOutputs outputs;
    const std::filesystem::path group = programs_folder() / r.title;
    if (r.start_menu || r.uninstall)
        outputs.folders.push_back(group);
    if (r.start_menu && !r.main_program.empty())
        outputs.shortcuts.push_back(with_shortcut_extension(group / r.title));
    if (r.desktop && !r.main_program.empty()) {
        outputs.folders.push_back(desktop_folder());
        outputs.shortcuts.push_back(with_shortcut_extension(desktop_folder() / r.title));
    }
    if (r.uninstall)
        outputs.shortcuts.push_back(with_shortcut_extension(group / "卸载"));
    outputs.registers_uninstaller = r.uninstall != 0;
    return outputs;
}

// The machine hive is the one file regocx is expected to change.
std::filesystem::path changed_by_regocx() {
    return registry_hive_file(RegistryHive::kLocalMachine);
}

std::string setup_library_missing_message(const std::string& library, const std::string& symbol) {
    return "无法从“" + library + "”中找到“" + symbol + "”!";
}

std::unique_ptr<SetupLibrary>
make_loaded_setup_library(std::string library, std::function<void(const std::string&)> fatal) {
    return std::make_unique<LoadedSetupLibrary>(std::move(library), std::move(fatal));
}

SetupLibrary& setup_library() {
    return *current_library();
}

// The swap leaves the previous library in `library`, which is then returned to the caller.
std::unique_ptr<SetupLibrary> set_setup_library(std::unique_ptr<SetupLibrary> library) {
    std::swap(current_library(), library);
    return library;
}

// Answers are consumed front first; running out gives the empty text that stands for a cancel.
std::string RecordingSetupLibrary::view_dir(const std::string& prompt) {
    prompts.push_back(prompt);
    if (folders.empty())
        return {};
    std::string answer = folders.front();
    folders.erase(folders.begin());
    return answer;
}

int RecordingSetupLibrary::regocx(const std::string& path, const std::string& info) {
    regocx_calls.emplace_back(path, info);
    return regocx_result;
}

// Records the call and always reports that nothing is missing.
std::optional<std::filesystem::path>
RecordingSetupLibrary::reg(const SetupRegistration& registration) {
    reg_calls.push_back(registration);
    return std::nullopt;
}

} // namespace platform
