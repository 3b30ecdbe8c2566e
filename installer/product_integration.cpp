#include "installer/product_integration.h"

#include "platform/desktop.h"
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
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace installer {
namespace {

namespace fs = std::filesystem;
using platform::RegistryHive;

constexpr char kQuickPrintName[] = "Ostrane 快捷打印";

void write_class(const std::string& key, const std::string& value) {
    platform::registry_write_text(RegistryHive::kClassesRoot, key, "", value);
}

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

bool is_there(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

bool same_letters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The entry of `folder` (ending in "/") spelled like `name` but for the case of its letters:
// the name itself when that is there, else the first such entry in byte order, else the name.
std::string entry_spelled_like(const std::string& folder, const std::string& name) {
    if (is_there(folder + name))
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

std::string file_name_of(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

// Rewrites the file through a temporary file and a rename, so it is never half written.
bool replace_file_bytes(const fs::path& file, const std::string& bytes) {
    const fs::path temporary = file.string() + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << bytes;
        if (!out.flush())
            return false;
    }
    return std::rename(temporary.c_str(), file.c_str()) == 0;
}

} // namespace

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

void run_post_install_actions(const std::string& install_dir, bool directory_set) {
    std::error_code ignored;
    if (!directory_set)
        fs::current_path(install_dir, ignored);
    register_product_file_types(install_dir);
    swap_in_product_uninstaller(install_dir);
    install_ocr_font(install_dir);
    if (!platform::system_is_nt_based())
        platform::desktop().start_program(
            "regsvr32", {"/s", file_name_of(installed_file(install_dir, "msscript.ocx"))});
    add_quick_print_entry(install_dir);
    platform::refresh_file_type_caches();
}

void register_product_file_types(const std::string& d) {
    const auto file = [&d](const char* name) { return installed_file(d, name); };
    register_file_type({"ovf", file("ostrane.exe"), file("ico/newfile.ico"), "ostrane.createfile",
                        "ostrane files"});
    register_file_type({"ovp", file("Ostrane_com.exe"), file("ico/print.ico"), "ostrane.fprintfile",
                        "ostrane Print files"});
    register_file_type({"ovd", file("ostrane.exe"), file("ico/ovd.ico"), "ostrane.datafile",
                        "ostrane Data files"});
}

void register_file_type(const FileTypeRegistration& type) {
    if (type.extension.empty() || type.program.empty() || type.icon.empty() || type.prog_id.empty())
        return;
    const std::string extension =
        type.extension.front() == '.' ? type.extension : "." + type.extension;
    write_class(extension, type.prog_id);
    write_class(type.prog_id + "\\shell\\open\\command", quoted(type.program) + " \"%1\"");
    write_class(type.prog_id + "\\DefaultIcon", type.icon);
    write_class(type.prog_id, type.description);
    platform::associate_file_type(
        {extension.substr(1), type.program, type.icon, type.prog_id, type.description});
}

// The uninstall list names the product's uninstaller as the package spelled it; that name
// becomes the generic uninstaller's new one.
void swap_in_product_uninstaller(const std::string& d) {
    const std::string product = installed_file(d, "OstraneUN.exe");
    if (!is_there(product))
        return;
    const std::string generic = installed_file(d, "uninstall.exe");
    const std::string renamed = installed_file(d, "unzqv.exe");
    unlink(renamed.c_str());
    std::rename(generic.c_str(), renamed.c_str());
    std::rename(product.c_str(), generic.c_str());
    const std::string list = installed_file(d, "uninstall.ini");
    std::ifstream in(list, std::ios::binary);
    if (!in)
        return;
    std::string bytes{std::istreambuf_iterator<char>(in), {}};
    in.close();
    const std::string from = platform::utf8_to_gbk("/" + file_name_of(product));
    const std::string to = platform::utf8_to_gbk("/" + file_name_of(renamed));
    for (auto at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + to.size()))
        bytes.replace(at, from.size(), to);
    replace_file_bytes(list, bytes);
}

void install_ocr_font(const std::string& d) {
    const fs::path font = installed_file(d, "Ocrb10n.ttf");
    const fs::path folder = platform::fonts_folder();
    std::error_code error;
    fs::create_directories(folder, error);
    if (!fs::is_regular_file(font, error) || is_there((folder / "Ocrb10n.ttf").string()))
        return;
    if (!fs::copy_file(font, folder / "Ocrb10n.ttf", fs::copy_options::none, error) || error)
        return;
    platform::register_font_file(font);
    platform::desktop().start_program("fc-cache", {folder.string()});
}

void add_quick_print_entry(const std::string& d) {
    const std::string prog_id =
        platform::registry_read_text(RegistryHive::kClassesRoot, ".ovf", "");
    if (prog_id.empty())
        return;
    const std::string program = installed_file(d, "Ostrane.exe");
    write_class(prog_id + "\\shell\\" + kQuickPrintName + "\\command",
                quoted(program) + " -Print \"%1\"");
    platform::add_file_type_action(prog_id, kQuickPrintName, program, "-Print");
}

} // namespace installer
