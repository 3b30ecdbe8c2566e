/*
 * Finishes an installation of the label product in four steps. It writes the product's file types
 * into the classes store and the desktop association files, swaps its own uninstaller in for the
 * generic one, copies the OCR-B font and adds a quick-print verb. Fixed names go through
 * installed_file, which matches each path part to the folder entry whose name differs at most in
 * letter case. Each step names its files to ChangeNotes before changing them and turns a failed
 * write into StepFailure.
 */
#include "installer/product_integration.h"

#include "installer/path_entries.h"
#include "platform/desktop.h"
#include "platform/durable_files.h"
#include "platform/file_associations.h"
#include "platform/fonts.h"
#include "platform/gbk.h"
#include "platform/registry.h"
#include "platform/system_family.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>

namespace installer {
namespace {

namespace fs = std::filesystem;
using platform::RegistryHive;

constexpr char kQuickPrintName[] = "Ostrane 快捷打印";

std::string classes_hive() {
    return platform::registry_hive_file(RegistryHive::kClassesRoot).string();
}

// Default values of keys, all in one replacement of the store.
void write_classes(const std::vector<std::pair<std::string, std::string>>& keys_and_values) {
    std::vector<platform::RegistryText> values;
    for (const auto& [key, value] : keys_and_values)
        values.push_back({key, "", value});
    if (!platform::registry_write_texts(RegistryHive::kClassesRoot, values))
        throw StepFailure{write_failed(classes_hive())};
}

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// Compares byte by byte through tolower, so two names of different byte length never match,
// whatever their letters.
bool same_letters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The entry of `folder` (ending in "/") spelled like `name` but for the case of its letters:
// the name itself when that is there, else the first such entry in byte order, else the name.
std::string entry_spelled_like(const std::string& folder, const std::string& name) {
    if (entry_exists(folder + name))
        return name;
    std::optional<std::string> found;
    if (DIR* listing = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(listing))
            if (same_letters(entry->d_name, name) && (!found || entry->d_name < *found))
                found = entry->d_name;
        closedir(listing);
    }
    return found.value_or(name);
}

// For "ico/newfile.ico" this gives "newfile.ico"; with no "/", rfind yields npos, and npos + 1
// wraps to 0, giving the whole path.
std::string file_name_of(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

std::string file_bytes(const std::string& path) {
    std::string bytes;
    bool missing = false;
    if (!platform::read_file_bytes(path, bytes, missing))
        throw StepFailure{write_failed(path)};
    return bytes;
}

// `to` gets the file at `from` under a second name, so that one of the two names always holds
// it; where no hard link can be made it is renamed.
bool link_or_rename(const std::string& from, const std::string& to) {
    // link fails when `to` already exists, which is why the caller removes it first; rename is
    // tried only when link fails.
    return link(from.c_str(), to.c_str()) == 0 || std::rename(from.c_str(), to.c_str()) == 0;
}

} // namespace

// Example: with d "/opt/p/" and name "ico/newfile.ico", the first pass resolves "ico" in "/opt/p/"
// (say to "Ico") and appends "/". The second resolves "newfile.ico" in "/opt/p/Ico/"; end equals
// name.size(), so start becomes 16 and the loop ends.
std::string installed_file(const std::string& d, const std::string& name) {
    std::string path = d;
    for (std::size_t start = 0; start <= name.size();) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        path += entry_spelled_like(path, name.substr(start, end - start));
        if (end < name.size())
            path += "/";
        start = end + 1;
    }
    return path;
}

void run_post_install_actions(const std::string& install_dir, bool make_current,
                              ChangeNotes& note) {
    std::error_code ignored;
    if (make_current)
        fs::current_path(install_dir, ignored);
    register_product_file_types(install_dir, note);
    swap_in_product_uninstaller(install_dir, note);
    install_ocr_font(install_dir, note);
    // Only on systems that are not NT-based is the control registered; regsvr32 gets "/s" and only
    // the file name as spelled on disk, not its full path.
    if (!platform::system_is_nt_based())
        platform::desktop().start_program(
            "regsvr32", {"/s", file_name_of(installed_file(install_dir, "msscript.ocx"))});
    // Last, because it reads back the ProgID that the file-type step stored for ".ovf".
    add_quick_print_entry(install_dir, note);
}

bool refresh_desktop_caches() {
    const bool file_types = platform::refresh_file_type_caches();
    const fs::path fonts = platform::fonts_folder();
    std::error_code missing;
    if (!fs::is_directory(fonts, missing))
        return file_types;
    // run_program is evaluated before file_types, so fc-cache runs even after a file type refresh
    // has failed.
    return platform::desktop().run_program("fc-cache", {fonts.string()}) && file_types;
}

void register_product_file_types(const std::string& d, ChangeNotes& note) {
    const auto file = [&d](const char* name) { return installed_file(d, name); };
    register_file_type({"ovf", file("ostrane.exe"), file("ico/newfile.ico"), "ostrane.createfile",
                        "ostrane files"},
                       note);
    register_file_type({"ovp", file("Ostrane_com.exe"), file("ico/print.ico"), "ostrane.fprintfile",
                        "ostrane Print files"},
                       note);
    register_file_type(
        {"ovd", file("ostrane.exe"), file("ico/ovd.ico"), "ostrane.datafile", "ostrane Data files"},
        note);
}

void register_file_type(const FileTypeRegistration& type, ChangeNotes& note) {
    if (type.extension.empty() || type.program.empty() || type.icon.empty() || type.prog_id.empty())
        return;
    note.before_writing({classes_hive(), platform::mime_package_file(type.prog_id).string(),
                         platform::file_type_entry_file(type.prog_id).string(),
                         platform::default_applications_file().string()});
    // "ovf" and ".ovf" both become ".ovf"; the desktop association later gets it without the dot
    // through substr(1).
    const std::string extension =
        type.extension.front() == '.' ? type.extension : "." + type.extension;
    write_classes({{extension, type.prog_id},
                   {type.prog_id + "\\shell\\open\\command", quoted(type.program) + " \"%1\""},
                   {type.prog_id + "\\DefaultIcon", type.icon},
                   {type.prog_id, type.description}});
    check_file(platform::associate_file_type(
        {extension.substr(1), type.program, type.icon, type.prog_id, type.description}));
}

// The uninstall list names the product's uninstaller as the package spelled it; that name
// becomes the generic uninstaller's new one. "uninstall.exe" is there at every moment: the
// generic one gets its second name before the product's takes its place.
void swap_in_product_uninstaller(const std::string& d, ChangeNotes& note) {
    const std::string product = installed_file(d, "OstraneUN.exe");
    if (!entry_exists(product))
        return;
    const std::string generic = installed_file(d, "uninstall.exe");
    const std::string renamed = installed_file(d, "unzqv.exe");
    const std::string list = installed_file(d, "uninstall.ini");
    note.before_writing({renamed, generic, product, list});
    // An old unzqv.exe is removed first so that link can create that name; its absence is no
    // error.
    if (unlink(renamed.c_str()) != 0 && errno != ENOENT)
        throw StepFailure{write_failed(renamed)};
    // With no generic uninstaller nothing is linked, and the product's uninstaller simply takes
    // the name below.
    if (entry_exists(generic) && !link_or_rename(generic, renamed))
        throw StepFailure{create_failed(renamed)};
    if (std::rename(product.c_str(), generic.c_str()) != 0)
        throw StepFailure{create_failed(generic)};
    if (!entry_exists(list))
        return;
    std::string bytes = file_bytes(list);
    // The list is edited as raw bytes, so both names are converted to GBK to match it; the leading
    // "/" anchors each match at the start of a file name.
    const std::string from = platform::utf8_to_gbk("/" + file_name_of(product));
    const std::string to = platform::utf8_to_gbk("/" + file_name_of(renamed));
    // The search resumes after the inserted text, so replaced text is never searched again and
    // every occurrence is replaced.
    for (auto at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + to.size()))
        bytes.replace(at, from.size(), to);
    check_file(platform::replace_file_durably(list, bytes));
}

void install_ocr_font(const std::string& d, ChangeNotes& note) {
    const std::string font = installed_file(d, "Ocrb10n.ttf");
    const fs::path copy = platform::fonts_folder() / "Ocrb10n.ttf";
    std::error_code error;
    if (!fs::is_regular_file(font, error))
        return;
    const std::string bytes = file_bytes(font);
    std::string there;
    bool missing = false;
    // The copy is compared byte for byte; a copy that is missing or unreadable counts as
    // different.
    if (platform::read_file_bytes(copy, there, missing) && there == bytes)
        return; // neither copied nor added again
    note.before_writing({copy.string()});
    // Written with mode 0644; the registration that follows is given the font in the installation
    // folder, not the copy.
    check_file(platform::replace_file_durably(copy, bytes, 0644));
    platform::register_font_file(font);
}

void add_quick_print_entry(const std::string& d, ChangeNotes& note) {
    // The ProgID is the default value of ".ovf"; an empty one means no file type was registered,
    // and the verb is skipped.
    const std::string prog_id =
        platform::registry_read_text(RegistryHive::kClassesRoot, ".ovf", "");
    if (prog_id.empty())
        return;
    note.before_writing({classes_hive(), platform::file_type_action_file(prog_id).string()});
    const std::string program = installed_file(d, "Ostrane.exe");
    write_classes({{prog_id + "\\shell\\" + kQuickPrintName + "\\command",
                    quoted(program) + " -Print \"%1\""}});
    check_file(platform::add_file_type_action(prog_id, kQuickPrintName, program, "-Print"));
}

} // namespace installer
