#pragma once

#include <string>

// The fixed steps every installation ends with for the maker's label product: its document
// types, its own uninstaller, the OCR-B font and the quick-print entry. No step reports a
// failure; each goes on with the next.

namespace installer {

struct FileTypeRegistration {
    std::string extension;
    std::string program;
    std::string icon;
    std::string prog_id;
    std::string description;
};

// `install_dir` ends in "/"; the current folder becomes it unless `directory_set`.
void run_post_install_actions(const std::string& install_dir, bool directory_set);

// D + `name` ("/" separated) as installed: each part of it spelled as the entry there that
// matches it without regard to the case of its letters, so that the fixed names find the
// package's files on a file system that tells cases apart.
std::string installed_file(const std::string& install_dir, const std::string& name);

void register_product_file_types(const std::string& install_dir);
// Nothing when the extension, program, icon or ProgID is empty.
void register_file_type(const FileTypeRegistration& type);
void swap_in_product_uninstaller(const std::string& install_dir);
void install_ocr_font(const std::string& install_dir);
void add_quick_print_entry(const std::string& install_dir);

} // namespace installer
