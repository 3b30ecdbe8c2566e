#pragma once

#include "installer/step_failure.h"

#include <string>

// The fixed steps every installation ends with for the maker's label product: its document
// types, its own uninstaller, the OCR-B font and the quick-print entry. Missing files are
// passed over; a file or entry that cannot be written is a StepFailure, after which the
// installation is undone. Every file outside the installation folder is noted before it is
// changed, and each step gives the same result when taken twice.

namespace installer {

struct FileTypeRegistration {
    std::string extension;
    std::string program;
    std::string icon;
    std::string prog_id;
    std::string description;
};

// `install_dir` ends in "/"; it becomes the current folder when `make_current`.
void run_post_install_actions(const std::string& install_dir, bool make_current, ChangeNotes& note);
// What the desktop builds from the steps' files: the MIME and menu caches and the font cache.
// Waits for them; false when one could not be built, so that a later run builds them again.
bool refresh_desktop_caches();

// D + `name` ("/" separated) as installed: each part of it spelled as the entry there that
// matches it without regard to the case of its letters, so that the fixed names find the
// package's files on a file system that tells cases apart.
std::string installed_file(const std::string& install_dir, const std::string& name);

void register_product_file_types(const std::string& install_dir, ChangeNotes& note);
// Nothing when the extension, program, icon or ProgID is empty.
void register_file_type(const FileTypeRegistration& type, ChangeNotes& note);
void swap_in_product_uninstaller(const std::string& install_dir, ChangeNotes& note);
// The font goes into the fonts folder unless a file of the same bytes is there.
void install_ocr_font(const std::string& install_dir, ChangeNotes& note);
void add_quick_print_entry(const std::string& install_dir, ChangeNotes& note);

} // namespace installer
