#include "installer/product_integration.h"

#include "platform/desktop.h"
#include "platform/file_associations.h"
#include "platform/fonts.h"
#include "platform/registry.h"
#include "platform/system_family.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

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

void run_post_install_actions(const std::string& install_dir, bool directory_set) {
    std::error_code ignored;
    if (!directory_set)
        fs::current_path(install_dir, ignored);
    register_product_file_types(install_dir);
    swap_in_product_uninstaller(install_dir);
    install_ocr_font(install_dir);
    if (!platform::system_is_nt_based())
        platform::desktop().start_program("regsvr32", {"/s", "msscript.ocx"});
    add_quick_print_entry(install_dir);
    platform::refresh_file_type_caches();
}

void register_product_file_types(const std::string& d) {
    register_file_type(
        {"ovf", d + "ostrane.exe", d + "ico/newfile.ico", "ostrane.createfile", "ostrane files"});
    register_file_type({"ovp", d + "Ostrane_com.exe", d + "ico/print.ico", "ostrane.fprintfile",
                        "ostrane Print files"});
    register_file_type(
        {"ovd", d + "ostrane.exe", d + "ico/ovd.ico", "ostrane.datafile", "ostrane Data files"});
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

void swap_in_product_uninstaller(const std::string& d) {
    if (!fs::exists(d + "OstraneUN.exe"))
        return;
    std::error_code ignored;
    fs::remove(d + "unzqv.exe", ignored);
    std::rename((d + "uninstall.exe").c_str(), (d + "unzqv.exe").c_str());
    std::rename((d + "OstraneUN.exe").c_str(), (d + "uninstall.exe").c_str());
    std::ifstream in(d + "uninstall.ini", std::ios::binary);
    if (!in)
        return;
    std::string bytes{std::istreambuf_iterator<char>(in), {}};
    in.close();
    const std::string from = "/OstraneUN.exe", to = "/unzqv.exe";
    for (auto at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + to.size()))
        bytes.replace(at, from.size(), to);
    replace_file_bytes(d + "uninstall.ini", bytes);
}

void install_ocr_font(const std::string& d) {
    const fs::path font = d + "Ocrb10n.ttf";
    const fs::path folder = platform::fonts_folder();
    std::error_code error;
    fs::create_directories(folder, error);
    if (!fs::is_regular_file(font) || fs::exists(folder / "Ocrb10n.ttf"))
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
    const std::string program = d + "Ostrane.exe";
    write_class(prog_id + "\\shell\\" + kQuickPrintName + "\\command",
                quoted(program) + " -Print \"%1\"");
    platform::add_file_type_action(prog_id, kQuickPrintName, program, "-Print");
}

} // namespace installer
