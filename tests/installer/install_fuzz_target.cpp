/*
 * Installs arbitrary bytes as a package into a scratch root and reports the first rule the
 * installation broke. fuzz_installation keeps one ScratchRoot for the whole process and puts
 * recording hosts in place for one call. It resets the root with prepare and returns early when
 * check_package refuses the bytes. Otherwise it snapshots the installation folder and the root's
 * names, then runs install_package with a stop query driven by the input. It then checks for
 * escaped files and left staging folders, requires a failed run to leave the folder unchanged, and
 * matches a finished run's uninstall.ini against the control records read back from the payload.
 */
#include "installer/fuzz_targets.h"

#include "installer/installation_engine.h"
#include "installer/package_check.h"
#include "installer/payload_walk.h"
#include "platform/desktop.h"
#include "platform/setup_library.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

// Any bytes as a package, installed for real into a scratch root: HOME, the XDG folders and
// the registry root lie below it, beside the installation folder, which already holds an
// earlier installation. The last byte of the input picks the record at which the user stops
// (0: never).

namespace {

namespace fs = std::filesystem;

// Built once per process. The environment points HOME, the XDG folders and the registry below
// `root`, so every user place the installer derives lands inside the cell.
struct ScratchRoot {
    fs::path cell; // holds only the root: anything else here has escaped it
    fs::path root;
    fs::path install() const { return root / "install"; }
    fs::path home() const { return root / "home"; }
    fs::path data() const { return root / "data"; }
    fs::path source() const { return root / "source"; }
    fs::path package() const { return root / "package.dat"; }

    // Aborts if mkdtemp fails. Only the source folder is made here; the other places are remade
    // for each input by prepare.
    ScratchRoot() {
        std::string pattern = (fs::temp_directory_path() / "install-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        cell = pattern;
        root = cell / "root";
        fs::create_directories(source());
        // The overwrite flag of 1 replaces any earlier value for the rest of the process.
        setenv("HOME", home().c_str(), 1);
        setenv("XDG_DATA_HOME", data().c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home() / ".config").c_str(), 1);
        setenv("XDG_CACHE_HOME", (home() / ".cache").c_str(), 1);
        setenv("ZORVIK_REGISTRY_ROOT", (root / "registry").c_str(), 1);
    }
    // Removal errors are swallowed so that a partly removed tree does not throw at exit.
    ~ScratchRoot() {
        std::error_code ignored;
        fs::remove_all(cell, ignored);
    }
};

// The setup library and the desktop record what they are asked for, for one installation.
class RecordingHosts {
public:
    // Each set_* call returns the host it displaced, which is held here and put back by the
    // destructor.
    RecordingHosts()
        : library_(
              platform::set_setup_library(std::make_unique<platform::RecordingSetupLibrary>())),
          desktop_(platform::set_desktop_host(std::make_unique<platform::RecordingDesktopHost>())) {
    }
    // Restoring the displaced hosts means every call of fuzz_installation starts from fresh
    // recording hosts.
    ~RecordingHosts() {
        platform::set_setup_library(std::move(library_));
        platform::set_desktop_host(std::move(desktop_));
    }
    // A copy would restore the displaced hosts twice.
    RecordingHosts(const RecordingHosts&) = delete;
    RecordingHosts& operator=(const RecordingHosts&) = delete;

private:
    std::unique_ptr<platform::SetupLibrary> library_;
    std::unique_ptr<platform::DesktopHost> desktop_;
};

// Every entry below a folder with its kind, mode and bytes.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
    std::map<std::string, std::string> entries;
    std::error_code ignored;
    // The error_code forms make a missing folder yield an empty map instead of throwing.
    for (fs::recursive_directory_iterator it(folder, ignored), end; it != end;
         it.increment(ignored)) {
        struct stat info {};
        // lstat describes a link itself, so a link that replaced a file shows as a change.
        lstat(it->path().c_str(), &info);
        // st_mode holds the file type bits as well as the permissions, so a change of kind or mode
        // alters the entry.
        std::string state = std::to_string(info.st_mode);
        if (S_ISREG(info.st_mode)) {
            std::ifstream in(it->path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            state += ":" + bytes.str();
        }
        // Keys are relative to `folder`, so snapshots taken before and after the installation
        // compare directly.
        entries[fs::relative(it->path(), folder).string()] = state;
    }
    return entries;
}

// Top-level names only; empty when the folder is missing.
std::set<std::string> names_in(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored))
        names.insert(entry.path().filename().string());
    return names;
}

// Each input starts from the same root: an earlier installation in the folder, fresh user
// places and no registry.
void prepare(const ScratchRoot& scratch, const std::uint8_t* data, std::size_t size) {
    std::error_code ignored;
    // Clears what the previous input left. The cell, the source folder and the package path
    // survive; the package is overwritten below.
    for (const fs::path& place :
         {scratch.install(), scratch.home(), scratch.data(), scratch.root / "registry"})
        fs::remove_all(place, ignored);
    fs::create_directories(scratch.home() / ".config");
    fs::create_directories(scratch.home() / ".cache");
    fs::create_directories(scratch.data());
    // The earlier installation: two files, a subfolder and an uninstall list with one record, in
    // CRLF form.
    fs::create_directories(scratch.install() / "dir");
    std::ofstream(scratch.install() / "old.txt") << "old";
    std::ofstream(scratch.install() / "dir" / "kept") << "kept";
    std::ofstream(scratch.install() / "uninstall.ini") << "[uninstall]\r\n1=old\r\n";
    // The generic uninstaller and the file "a" that a package may copy from the current folder.
    std::ofstream(scratch.source() / "uninstall.exe") << "uninstaller";
    std::ofstream(scratch.source() / "a") << "from the current folder";
    // Written in binary with the exact input length, so embedded zero bytes are kept.
    std::ofstream(scratch.package(), std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// The registered controls' record numbers: the only keys of the section "ocx".
std::set<std::string> control_keys(const installer::PackageHeader& header, const fs::path& file) {
    std::set<std::string> keys;
    installer::PackageFile package(file);
    // The walk starts at the header's payload offset, reads the file count, then reads the records
    // in order.
    installer::PayloadWalker walker(package, header.payload_offset);
    const std::uint32_t count = walker.read_file_count();
    // Record numbers start at 1. In the engine test's full package, ctl.ocx is the second record,
    // so its key is "2".
    for (std::uint32_t i = 1; i <= count; ++i) {
        const installer::PayloadFile record = walker.next_file();
        // Only COM control records with control info count; a control without info gets no "ocx"
        // key.
        if (record.kind == installer::kComControl && record.info_length > 0)
            keys.insert(std::to_string(i));
    }
    return keys;
}

// Null when every line of the list is a section or a key that the package declared.
const char* check_uninstall_list(const fs::path& file, const std::set<std::string>& ocx) {
    std::ifstream in(file, std::ios::binary);
    std::string section;
    int next_record = 1;
    // The list uses CRLF, so the trailing CR is dropped before a line is compared.
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        if (line.front() == '[') {
            section = line;
            if (section != "[uninstall]" && section != "[Info]" && section != "[unreg]" &&
                section != "[ocx]")
                return "a section the package did not declare";
            continue;
        }
        // When there is no '=', find returns npos, and substr then yields the whole line.
        const std::string key = line.substr(0, line.find('='));
        if (key.size() == line.size())
            return "a line that is no key";
        // next_record advances only inside "[uninstall]", because && skips the increment
        // otherwise. Its keys must therefore run 1, 2, 3 and so on; a list of 1, 2, 4 fails at 4,
        // where 3 was expected.
        const bool declared = (section == "[uninstall]" && key == std::to_string(next_record++)) ||
                              (section == "[Info]" &&
                               (key == "title" || key == "InstallDir" || key == "LinkFileName")) ||
                              (section == "[unreg]" && key == "1") ||
                              (section == "[ocx]" && ocx.count(key) != 0);
        if (!declared)
            return "a key the package did not declare";
    }
    return nullptr;
}

} // namespace

const char* fuzz_installation(const std::uint8_t* data, std::size_t size) {
    // Static, so mkdtemp runs once per process and the cell is removed at exit.
    static ScratchRoot scratch;
    const RecordingHosts hosts;
    prepare(scratch, data, size);
    // Checked before any snapshot; refused bytes install nothing and count as passing.
    const installer::CheckedPackage checked = installer::check_package(scratch.package());
    if (checked.problem != installer::PackageProblem::kNone)
        return nullptr; // refused at start-up: nothing is installed
    const auto before = snapshot(scratch.install());
    // The root's names before the run; after it, "registry" is the only new name allowed.
    const auto root_names = names_in(scratch.root);
    // The value is in 0..7. The stop query increments `record` before comparing it, so 0 never
    // matches. For example, a last byte of 11 gives 3, and the third query stops the installation.
    const int stop_at = size > 0 ? data[size - 1] % 8 : 0;
    int record = 0;
    // The applications and desktop destinations are passed as strings ending in "/".
    const installer::InstallRequest request{checked.header,
                                            scratch.package(),
                                            scratch.install().string(),
                                            scratch.source(),
                                            (scratch.data() / "applications").string() + "/",
                                            (scratch.home() / "Desktop").string() + "/"};
    // The first member is the progress callback, left empty; the second is the stop query, asked
    // once per record.
    const installer::InstallResult result =
        installer::install_package(request, {{}, [&] { return ++record == stop_at; }});

    // The cell must hold nothing but "root"; anything else escaped the root.
    if (names_in(scratch.cell) != std::set<std::string>{"root"})
        return "a file beside the scratch root";
    for (const std::string& name : names_in(scratch.root))
        if (root_names.count(name) == 0 && name != "registry")
            return "a file outside the installation folder and the root's own places";
    for (const std::string& name : names_in(scratch.install()))
        if (name.rfind(".wendrel-", 0) == 0)
            return "a staging folder left behind";
    // These checks run after the escape checks, so they also apply to failed runs. A failure must
    // leave every entry, mode and byte of the folder as it was snapshotted.
    if (result.outcome != installer::InstallOutcome::kFinished)
        return snapshot(scratch.install()) == before ? nullptr
                                                     : "a failed installation changed the folder";
    // Only a finished installation has its list checked; the allowed "ocx" keys come from walking
    // the package again.
    return check_uninstall_list(scratch.install() / "uninstall.ini",
                                control_keys(checked.header, scratch.package()));
}

#ifdef LIBFUZZER_ENTRY
// The trap turns any reported problem into a crash, which libFuzzer keeps as a finding.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (fuzz_installation(data, size) != nullptr)
        __builtin_trap();
    return 0;
}
#endif
